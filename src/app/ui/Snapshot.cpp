/*
 * Gathers named writer functions for the state of the main window, then runs them in name order
 * against one JsonStream. writeWindowSnapshot registers them in a local Members list: label texts,
 * edit texts and flags are read at registration, while the lambdas for the tree, memo, grids and
 * checks read the form only when their turn comes. Nothing reaches the stream before
 * Members::write at the very end, so the form and the prompts must live and stay unchanged until
 * then. Objects nested inside a member don't pass through that sorting, so their writers put the
 * keys out in sorted order themselves.
 */
#include "app/ui/Snapshot.h"

#include "app/ui/Hoofd.h"
#include "base/JsonStream.h"
#include "base/ui/Controls.h"
#include "base/ui/StringGrid.h"
#include "checks/ui/ChecksPanel.h"
#include "documents/ui/MemoView.h"
#include "documents/ui/XmlTreeModel.h"
#include "invoice/PdfCompare.h"
#include "invoice/ui/PdfComparePanel.h"

#include <QAction>
#include <QCborValue>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <vector>

namespace kivora {

namespace {

// The view points into the string's own buffer and copies nothing, so it is valid only while s
// lives and is not modified. A temporary passed within one call expression is fine, because it
// lasts until the end of that expression. The length counts UTF-16 code units: a character outside
// the basic plane counts as two.
std::u16string_view utf16(const QString& s) {
    return {reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size())};
}

void writeTexts(JsonStream& w, const std::vector<std::string>& list) {
    w.beginArray();
    for (const auto& s : list) writeShownText(w, s);
    w.endArray();
}

// One inner array per row, with the cells in column order. An empty cell is still written as an
// empty string, so positions within a row keep their column.
void writeGrid(JsonStream& w, const StringGrid* grid) {
    w.beginArray();
    for (const QStringList& row : grid->dataRows()) {
        w.beginArray();
        for (const QString& cell : row) w.string(utf16(cell));
        w.endArray();
    }
    w.endArray();
}

// A value some pane reports as Qt JSON, written as Qt's writer writes it.
void writeJsonValue(JsonStream& w, const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::Bool:
        w.boolean(v.toBool());
        break;
    case QJsonValue::Double: {
        const QCborValue number = QCborValue::fromJsonValue(v);
        if (number.isInteger()) w.integer(number.toInteger());
        else if (std::isfinite(v.toDouble()))
            w.numberText(QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest).toStdString());
        else w.null();
        break;
    }
    case QJsonValue::String:
        w.string(utf16(v.toString()));
        break;
    case QJsonValue::Array:
        w.beginArray();
        for (const QJsonValue& e : v.toArray()) writeJsonValue(w, e);
        w.endArray();
        break;
    case QJsonValue::Object: {
        const QJsonObject o = v.toObject();
        w.beginObject();
        // QJsonObject iterates in key order already, so no sorting is needed at this level or in
        // the objects below it.
        for (auto it = o.begin(); it != o.end(); ++it) {
            w.key(utf16(it.key()));
            writeJsonValue(w, it.value());
        }
        w.endObject();
        break;
    }
    default:
        // Null and Undefined both end up here; a key just written must be followed by some value,
        // or the object would be malformed.
        w.null();
    }
}

// Gives "#rrggbb" in lower case, or the word "default" when labelColour yields no colour for the
// label.
QString colourText(const QLabel* label) {
    const auto c = TForm1::labelColour(label);
    return c ? c->name(QColor::HexRgb).toLower() : QStringLiteral("default");
}

// The snapshot's members: each writes its value when its turn comes.
class Members {
public:
    // Only stores the function; it runs later, in write(). Whatever it captures by reference must
    // therefore outlive that call.
    void add(QString name, std::function<void(JsonStream&)> write) {
        members_.push_back({std::move(name), std::move(write)});
    }
    void text(QString name, const QString& value) {
        // The value is captured by copy because callers pass temporaries, such as the result of
        // text(), which are gone by the time write() runs.
        add(std::move(name), [value](JsonStream& w) { w.string(utf16(value)); });
    }
    void flag(QString name, bool value) {
        add(std::move(name), [value](JsonStream& w) { w.boolean(value); });
    }
    void number(QString name, std::int64_t value) {
        add(std::move(name), [value](JsonStream& w) { w.integer(value); });
    }

    // Sorted by name (UTF-16 order, as QJsonObject sorts); of two members with
    // the same name the one added last counts, as a second insert replaced the first.
    void write(JsonStream& w) {
        // The sort has to be stable: equal names keep the order in which they were added, and the
        // duplicate test below relies on that to find the last one.
        std::stable_sort(members_.begin(), members_.end(),
                         [](const Member& a, const Member& b) { return a.name < b.name; });
        w.beginObject();
        for (std::size_t i = 0; i < members_.size(); ++i) {
            // Skips an entry when the next one has the same name. With A(1), A(2), B the first A
            // is passed over and A(2) is written; the bounds test keeps the last entry from
            // looking past the end.
            if (i + 1 < members_.size() && members_[i + 1].name == members_[i].name) continue;
            w.key(utf16(members_[i].name));
            members_[i].write(w);
        }
        w.endObject();
    }

private:
    struct Member {
        QString name;
        std::function<void(JsonStream&)> write;
    };
    std::vector<Member> members_;
};

} // namespace

void writeShownText(JsonStream& out, std::string_view utf8) {
    // The mark is dropped once, at the very start; the same three bytes further on remain part of
    // the text.
    if (utf8.starts_with("\xEF\xBB\xBF")) utf8.remove_prefix(3);
    out.string(utf8);
}

// The order of the calls below does not shape the output, as names are sorted by UTF-16 code unit:
// capitals come before small letters, so "TreeView1" precedes "checks". The lambdas capture by
// reference, which holds because m.write(out) runs before this function returns.
void writeWindowSnapshot(const TForm1& f, const ScriptedPrompts& prompts, JsonStream& out) {
    Members m;
    m.add(QStringLiteral("messages"), [&](JsonStream& w) { writeTexts(w, prompts.messages); });
    m.add(QStringLiteral("errors"), [&](JsonStream& w) { writeTexts(w, prompts.errors); });
    // Counted from the document's text, not asked of the Memo1 control.
    m.number(QStringLiteral("Memo1.lineCount"), static_cast<std::int64_t>(f.document().text.count()));

    m.add(QStringLiteral("TreeView1"), [&](JsonStream& w) {
        w.beginArray();
        // Without a tree the member is still written, as an empty array. Otherwise each node
        // becomes a pair of depth and caption, in index order, so the nesting can be read back
        // from the depths.
        if (const XmlTree* t = f.TreeView1->xmlModel()->tree())
            for (std::int32_t i = 0; i < static_cast<std::int32_t>(t->size()); ++i) {
                w.beginArray();
                w.integer(t->depth(i));
                writeShownText(w, t->caption(i));
                w.endArray();
            }
        w.endArray();
    });

    // Each label is keyed by its objectName, so renaming the object renames the key, and two
    // labels with the same name would leave only the later one.
    for (const QLabel* l : {f.Label10, f.Label32, f.Label12, f.Label14, f.Label16, f.LB_TaxCategory, f.P_Supplier,
                            f.P_Customer, f.Label40(), f.Label41(), f.Label42(), f.Label45(), f.Label46(), f.lblPageCount()})
        m.text(l->objectName(), l->text());
    m.text(QStringLiteral("Label12.color"), colourText(f.Label12));
    m.text(QStringLiteral("Label16.color"), colourText(f.Label16));
    // The numbers sort as text: Edit1 is followed by Edit10 to Edit19, and only then by Edit2.
    for (int n = 1; n <= 23; ++n) m.text(QStringLiteral("Edit%1").arg(n), f.edit(n)->text());

    m.add(QStringLiteral("Memo2"), [&](JsonStream& w) {
        w.beginArray();
        for (std::size_t k = 0; k < f.Memo2->lineCount(); ++k) writeShownText(w, f.Memo2->line(k));
        w.endArray();
    });
    m.add(QStringLiteral("SG_InvoiceLines"), [&](JsonStream& w) { writeGrid(w, f.SG_InvoiceLines); });
    m.add(QStringLiteral("StringGrid2"), [&](JsonStream& w) { writeGrid(w, f.StringGrid2()); });
    m.add(QStringLiteral("StringGrid3"), [&](JsonStream& w) { writeGrid(w, f.StringGrid3()); });
    m.text(QStringLiteral("panelColor"), f.panelColour().name(QColor::HexRgb).toLower());
    m.number(QStringLiteral("PageControl1.index"), f.PageControl1->currentIndex());
    m.flag(QStringLiteral("TabFactuur.visible"), f.PageControl1->isTabVisible(f.PageControl1->indexOf(f.TabFactuur)));
    m.flag(QStringLiteral("TabSheet2.visible"), f.PageControl1->isTabVisible(f.PageControl1->indexOf(f.TabSheet2)));
    // isHidden() reports the panel's own state. isVisible() would also be false whenever a parent
    // is not shown, for instance when the window itself was never opened.
    m.flag(QStringLiteral("PanelBTW.visible"), !f.PanelBTW()->isHidden());
    m.flag(QStringLiteral("MI_SaveAs.enabled"), f.MI_SaveAs->isEnabled());
    m.flag(QStringLiteral("CheckBox1"), f.CheckBox1()->isChecked());
    m.flag(QStringLiteral("CheckBox2"), f.CheckBox2()->isChecked());
    m.flag(QStringLiteral("CheckBox4"), f.CheckBox4()->isChecked());
    m.add(QStringLiteral("checks"), [&](JsonStream& w) {
        const ChecksPanel& checks = f.checksPanel();
        const CheckReport& r = checks.report();
        // A set gives each id once and in sorted order: three findings with one id add a single
        // entry to "ids".
        std::set<std::string> ids;
        for (const Finding& finding : r.findings()) ids.insert(finding.id);
        w.beginObject();
        w.key(std::string_view("errors"));
        w.integer(r.errors());
        w.key(std::string_view("ids"));
        w.beginArray();
        for (const std::string& id : ids) w.string(std::string_view(id));
        w.endArray();
        w.key(std::string_view("verdict"));
        // Without a report the verdict is written as NotChecked, whatever the panel's report
        // object holds.
        w.string(verdictText(checks.hasReport() ? r.verdict : Verdict::NotChecked));
        w.key(std::string_view("warnings"));
        w.integer(r.warnings());
        w.endObject();
    });
    // The comparison with the PDF copy: every term the XML has in exactly one
    // list (all not found when there was nothing to compare with).
    m.add(QStringLiteral("pdfCompare"), [&](JsonStream& w) {
        // Null when there is no comparison: both lists then come out empty and "notComparable" is
        // true.
        const PdfComparison* c = f.pdfComparePanel().comparison();
        const auto ids = [&](TermStatus status) {
            w.beginArray();
            if (c)
                for (const ComparedTerm& t : c->terms)
                    if (t.status == status) w.string(std::string_view(t.id));
            w.endArray();
        };
        w.beginObject();  // keys sorted, as everywhere in the snapshot
        w.key(std::string_view("found"));
        ids(TermStatus::Found);
        w.key(std::string_view("notComparable"));
        w.boolean(!c || !c->comparable);
        w.key(std::string_view("notFound"));
        ids(TermStatus::NotFound);
        w.endObject();
    });
    const QJsonValue pdf = f.pdfSnapshot();
    m.add(QStringLiteral("pdf"), [&](JsonStream& w) { writeJsonValue(w, pdf); });
    m.write(out);
}

} // namespace kivora
