// Main window: the VAT declaration view (declaration panel and declarations grid).
#include "app/ui/Hoofd.h"
#include "base/ui/Controls.h"
#include "documents/ui/MemoView.h"

#include "base/ui/StringGrid.h"
#include "documents/VatReader.h"
#include "documents/ui/XmlTreeModel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace kivora {

namespace {

// Resets a flag on every way out.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
    // Puts back the value found at entry, not plain false, so a nested scope leaves an outer one's
    // flag set.
    ~FlagScope() { flag_ = old_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool old_;
};

} // namespace

void TForm1::setupVatDeclarations() {
    QStringList titles;
    for (std::string_view t : kVatColumnTitles) titles << fromUtf8(t);
    StringGrid3->setTitles(titles);
    for (int c = kVatFirstGridColumn; c <= kVatLastGridColumn; ++c) StringGrid3->setRightAligned(c, true);

    // A click on a row, or moving to another row with the keyboard, shows that row.
    connect(StringGrid3, &QAbstractItemView::clicked, this, [this](const QModelIndex&) {
        // Covers a click on the row that is already current, which sends no currentRowChanged. A
        // click on another row sends both signals, and the row is then shown twice with the same
        // result.
        guard([this] { StringGrid3Click(); });
    });
    connect(StringGrid3->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                // While vatGridFilling is set, a change of current row comes from the grid being
                // filled and is dropped.
                if (!current.isValid() || vatGridFilling) return;
                guard([this] { StringGrid3Click(); });
            });
}

// Reads the declarations out of the XML tree, puts the window in its declaration state, then fills
// the fields and grids from the result. With no tree the view is empty, so the panel is still
// reset and the grids keep only their title row.
void TForm1::ToonVATConsignmentGegevens() {
    const XmlTree* tree = TreeView1->xmlModel()->tree();
    const VatConsignmentView v = tree ? readVatConsignment(*tree) : VatConsignmentView{};
    // Stays set until the method returns, through both processEvents() calls, so no
    // currentRowChanged in between runs StringGrid3Click().
    const FlagScope filling(vatGridFilling);

    // Preparation: the window in its declaration state.
    P_Supplier->setText(QStringLiteral("Declarant"));
    P_Customer->setText(QStringLiteral("Representative"));
    MI_SaveAs->setEnabled(false);
    PanelBTW->show();
    placeOverlays();
    // Row 0 holds the titles, so a count of one means a grid without data.
    StringGrid2->setRowCount(1);
    StringGrid3->setRowCount(1);
    CheckBox1->setChecked(false);
    CheckBox2->setChecked(false);
    CheckBox4->setChecked(false);
    PageControl1->setTabVisible(PageControl1->indexOf(TabFactuur), false);
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet2), true);

    // Representative, first declarant, reference, amounts, period, flags.
    for (int n = 1; n <= 10; ++n)
        if (const auto& text = v.edit[static_cast<std::size_t>(n)]) edit(n)->setText(fromUtf8(*text));
    if (v.taxCategoryCaption) LB_TaxCategory->setText(fromUtf8(*v.taxCategoryCaption));
    if (!v.memo.empty()) Memo2->appendUtf8Lines(v.memo.text());
    if (!v.amounts.empty()) {
        QVector<QStringList> rows;
        rows.reserve(static_cast<qsizetype>(v.amounts.size()));
        for (const auto& [grid, amount] : v.amounts) rows.push_back({fromUtf8(grid), fromUtf8(amount)});
        StringGrid2->setDataRows(std::move(rows));
    }
    StringGrid2->autoSizeColumns();
    if (v.periodCaption) Label41->setText(fromUtf8(*v.periodCaption));
    if (v.periodValue) Label42->setText(fromUtf8(*v.periodValue));
    if (v.year) Label40->setText(fromUtf8(*v.year));
    CheckBox1->setChecked(v.clientListingNil);
    CheckBox2->setChecked(v.restitution);
    CheckBox4->setChecked(v.payment);

    QApplication::processEvents();

    // One grid row per declaration.
    if (!v.declarations.empty()) {
        QVector<QStringList> rows;
        rows.reserve(static_cast<qsizetype>(v.declarations.size()));
        for (const VatDeclarationRow& r : v.declarations) {
            QStringList cells;
            cells.reserve(kVatColumns);
            for (int c = 0; c < kVatColumns; ++c) cells << fromUtf8(r.cell(c));
            rows.push_back(std::move(cells));
        }
        StringGrid3->setDataRows(std::move(rows));
    }
    StringGrid3->autoSizeColumns();

    // Several declarations: show the list and the first of them.
    if (StringGrid3->rowCount() > 2) {
        // The count includes the title row, so more than 2 means at least two declarations; with a
        // single one the fields filled above stay as they are.
        PageControl1->setCurrentWidget(TabSheet2);
        QApplication::processEvents();
        // processEvents() may have run other handlers, so the row count is checked again.
        if (StringGrid3->rowCount() > 1) {
            // Model rows leave out the title row: model row 0 is grid row 1.
            StringGrid3->setCurrentIndex(StringGrid3->gridModel()->index(0, 0));
            StringGrid3->selectRow(0);
            // Called directly, because the currentRowChanged handler returns early while
            // vatGridFilling is set.
            StringGrid3Click();
        }
    }
}

// Shows the current row of StringGrid3 in the panel, reading the text back from its cells instead
// of going to the XML tree again.
void TForm1::StringGrid3Click() {
    const QModelIndex current = StringGrid3->currentIndex();
    if (!current.isValid()) return;
    const int row = current.row() + 1;
    const auto cell = [&](int column) { return StringGrid3->cells(column, row); };

    // The grid amounts the declaration holds, under their grid numbers.
    QVector<QStringList> amounts;
    for (int c = kVatFirstGridColumn; c <= kVatLastGridColumn; ++c) {
        const QString amount = cell(c);
        // Empty cells are skipped and the label comes from title row 0, so a declaration with two
        // amounts filled in gives StringGrid2 two rows.
        if (!amount.isEmpty()) amounts.push_back({StringGrid3->cells(c, 0), amount});
    }
    StringGrid2->setDataRows(std::move(amounts));

    // The cells hold text, and only the exact word YES ticks a box; an empty cell clears it.
    CheckBox1->setChecked(cell(kVatClientListingColumn) == QLatin1String("YES"));
    CheckBox2->setChecked(cell(kVatRestitutionColumn) == QLatin1String("YES"));
    CheckBox4->setChecked(cell(kVatPaymentColumn) == QLatin1String("YES"));
    Label40->setText(cell(kVatYearColumn));
    Label45->setText(cell(kVatReferenceColumn));
    // A quarter wins over a month: the month caption appears whenever the quarter cell is empty,
    // even if the month cell is blank too.
    if (!cell(kVatQuarterColumn).isEmpty()) {
        Label41->setText(QStringLiteral("Kwartaal:"));
        Label42->setText(cell(kVatQuarterColumn));
    } else {
        Label41->setText(QStringLiteral("Maand:"));
        Label42->setText(cell(kVatMonthColumn));
    }
    Label46->setText(cell(kVatNameColumn));
    Edit1->setText(cell(kVatNameColumn));
    Edit2->setText(cell(kVatStreetColumn));
    Edit3->setText(cell(kVatPostcodeColumn));
    Edit4->setText(cell(kVatCityColumn));
    Edit5->setText(cell(kVatVatNumberColumn));
    StringGrid2->autoSizeColumns();
}

} // namespace kivora
