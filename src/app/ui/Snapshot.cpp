#include "app/ui/Snapshot.h"

#include "app/ui/Hoofd.h"
#include "base/ui/Controls.h"
#include "base/ui/StringGrid.h"
#include "documents/ui/MemoView.h"
#include "documents/ui/XmlTreeModel.h"

#include <QAction>
#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace kivora {

namespace {

QJsonArray strings(const std::vector<std::string>& list) {
    QJsonArray a;
    for (const auto& s : list) a.append(fromUtf8(s));
    return a;
}

QJsonArray gridRows(const StringGrid* grid) {
    QJsonArray rows;
    for (const QStringList& r : grid->dataRows()) rows.append(QJsonArray::fromStringList(r));
    return rows;
}

QString colourText(const QLabel* label) {
    const auto c = TForm1::labelColour(label);
    return c ? c->name(QColor::HexRgb).toLower() : QStringLiteral("default");
}

} // namespace

QJsonObject windowSnapshot(const TForm1& f, const ScriptedPrompts& prompts) {
    QJsonObject o;
    o["messages"] = strings(prompts.messages);
    o["errors"] = strings(prompts.errors);
    o["Memo1.lineCount"] = static_cast<qint64>(f.document().text.count());

    QJsonArray tree;
    if (const XmlTree* t = f.TreeView1->xmlModel()->tree())
        for (std::int32_t i = 0; i < static_cast<std::int32_t>(t->size()); ++i)
            tree.append(QJsonArray{t->depth(i), fromUtf8(t->caption(i))});
    o["TreeView1"] = tree;

    for (const QLabel* l : {f.Label10, f.Label32, f.Label12, f.Label14, f.Label16, f.LB_TaxCategory, f.P_Supplier,
                            f.P_Customer, f.Label40(), f.Label41(), f.Label42(), f.Label45(), f.Label46(), f.lblPageCount()})
        o[l->objectName()] = l->text();
    o["Label12.color"] = colourText(f.Label12);
    o["Label16.color"] = colourText(f.Label16);
    for (int n = 1; n <= 23; ++n) o[QStringLiteral("Edit%1").arg(n)] = f.edit(n)->text();

    QJsonArray memo;
    for (const std::string& line : f.Memo2->lines()) memo.append(fromUtf8(line));
    o["Memo2"] = memo;
    o["SG_InvoiceLines"] = gridRows(f.SG_InvoiceLines);
    o["StringGrid2"] = gridRows(f.StringGrid2());
    o["StringGrid3"] = gridRows(f.StringGrid3());
    o["panelColor"] = f.panelColour().name(QColor::HexRgb).toLower();
    o["PageControl1.index"] = f.PageControl1->currentIndex();
    o["TabFactuur.visible"] = f.PageControl1->isTabVisible(f.PageControl1->indexOf(f.TabFactuur));
    o["TabSheet2.visible"] = f.PageControl1->isTabVisible(f.PageControl1->indexOf(f.TabSheet2));
    o["PanelBTW.visible"] = !f.PanelBTW()->isHidden();
    o["MI_SaveAs.enabled"] = f.MI_SaveAs->isEnabled();
    o["CheckBox1"] = f.CheckBox1()->isChecked();
    o["CheckBox2"] = f.CheckBox2()->isChecked();
    o["CheckBox4"] = f.CheckBox4()->isChecked();
    o["pdf"] = f.pdfSnapshot();
    return o;
}

} // namespace kivora
