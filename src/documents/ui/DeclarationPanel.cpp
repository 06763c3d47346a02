/*
 * Shows a VAT declaration in a panel of labels, an amounts grid and three checkboxes, next to a
 * grid of declarations that the caller supplies. showFirstPass and showDeclarations copy a
 * VatConsignmentView into the widgets. From then on the declarations grid itself is the data
 * source: choosing a row makes StringGrid3Click read that row's cells back and refill the panel,
 * so the view is not needed for it. Row 0 of cells() holds the column titles, and data starts at
 * row 1.
 */
#include "documents/ui/DeclarationPanel.h"

#include "base/ui/Controls.h"
#include "base/ui/PaneHost.h"
#include "base/ui/StringGrid.h"
#include "documents/VatReader.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QVBoxLayout>

namespace kivora {

DeclarationPanel::DeclarationPanel(PaneHost& host, QWidget* parent, StringGrid* declarations)
    : QFrame(parent), host_(host), grid3_(declarations) {
    setObjectName(QStringLiteral("PanelBTW"));
    // Without this the frame would not paint the palette's Window colour set below.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, lightGrey());
    setPalette(pal);
    setFrameShape(QFrame::Box);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 6);
    v->addWidget(titleLabel("P_TaxReturn", QStringLiteral("TAX RETURN"), this));
    auto* g = new QGridLayout;
    g->setContentsMargins(8, 4, 8, 4);
    label39_ = label("Label39", QStringLiteral("Jaar:"), this);
    label40_ = label("Label40", QString(), this);
    label41_ = label("Label41", QStringLiteral("Periode:"), this);
    label42_ = label("Label42", QString(), this);
    label44_ = label("Label44", QStringLiteral("Reference:"), this);
    label45_ = label("Label45", QString(), this);
    label46_ = label("Label46", QString(), this);
    for (QLabel* l : {label40_, label42_, label45_, label46_}) setBold(l);
    g->addWidget(label39_, 0, 0);
    g->addWidget(label40_, 0, 1);
    g->addWidget(label41_, 0, 2);
    g->addWidget(label42_, 0, 3);
    g->addWidget(label44_, 1, 0);
    g->addWidget(label45_, 1, 1, 1, 3);
    g->addWidget(label46_, 2, 0, 1, 4);
    g->setColumnStretch(3, 1);
    v->addLayout(g);
    grid2_ = new StringGrid(QStringLiteral("StringGrid2"), 2, this);
    grid2_->setTitles({"VAK", "WAARDE"});
    grid2_->setRightAligned(1, true);
    v->addWidget(grid2_, 1);
    // The checkboxes are disabled because they only display the declaration's flags; code alone
    // changes them.
    auto makeCheck = [&](const char* name, const char* caption) {
        auto* c = new QCheckBox(QString::fromLatin1(caption), this);
        c->setObjectName(QString::fromLatin1(name));
        c->setEnabled(false);
        v->addWidget(c);
        return c;
    };
    check1_ = makeCheck("CheckBox1", "Klanten Listing Nihil");
    check2_ = makeCheck("CheckBox2", "Vraag terug betaling");
    check4_ = makeCheck("CheckBox4", "Betaling");
    // The panel starts hidden, and none of the methods below show it.
    hide();

    QStringList titles;
    for (std::string_view t : kVatColumnTitles) titles << fromUtf8(t);
    grid3_->setTitles(titles);
    for (int c = kVatFirstGridColumn; c <= kVatLastGridColumn; ++c) grid3_->setRightAligned(c, true);
    // A click on a row, or moving to another row with the keyboard, shows that row.
    connect(grid3_, &QAbstractItemView::clicked, this,
            [this](const QModelIndex&) { guarded(host_.prompts(), [this] { StringGrid3Click(); }); });
    // This is tied to the selection model the grid has now; giving the grid another model later
    // would replace that selection model and lose the connection.
    connect(grid3_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                // The current index can turn invalid when the grid loses its rows, and then there
                // is no row to show.
                if (!current.isValid() || filling_) return;
                guarded(host_.prompts(), [this] { StringGrid3Click(); });
            });
}

void DeclarationPanel::clearDeclaration() {
    // The title row counts, so a row count of 1 means no data.
    grid2_->setRowCount(1);
    grid3_->setRowCount(1);
    check1_->setChecked(false);
    check2_->setChecked(false);
    check4_->setChecked(false);
}

// Absent optional values leave their labels as they were, and an empty amounts list leaves the
// amounts grid untouched. The checkboxes are set in every case.
void DeclarationPanel::showFirstPass(const VatConsignmentView& v) {
    if (!v.amounts.empty()) {
        QVector<QStringList> rows;
        rows.reserve(static_cast<qsizetype>(v.amounts.size()));
        for (const auto& [grid, amount] : v.amounts) rows.push_back({fromUtf8(grid), fromUtf8(amount)});
        grid2_->setDataRows(std::move(rows));
    }
    grid2_->autoSizeColumns();
    if (v.periodCaption) label41_->setText(fromUtf8(*v.periodCaption));
    if (v.periodValue) label42_->setText(fromUtf8(*v.periodValue));
    if (v.year) label40_->setText(fromUtf8(*v.year));
    check1_->setChecked(v.clientListingNil);
    check2_->setChecked(v.restitution);
    check4_->setChecked(v.payment);
}

void DeclarationPanel::showDeclarations(const VatConsignmentView& v) {
    if (!v.declarations.empty()) {
        QVector<QStringList> rows;
        rows.reserve(static_cast<qsizetype>(v.declarations.size()));
        for (const VatDeclarationRow& r : v.declarations) {
            QStringList cells;
            cells.reserve(kVatColumns);
            // Cells go in by column number, which lets StringGrid3Click find them again through
            // the same kVat column constants.
            for (int c = 0; c < kVatColumns; ++c) cells << fromUtf8(r.cell(c));
            rows.push_back(std::move(cells));
        }
        grid3_->setDataRows(std::move(rows));
    }
    grid3_->autoSizeColumns();
}

void DeclarationPanel::showFirstDeclaration() {
    if (grid3_->rowCount() <= 1) return;
    grid3_->setCurrentIndex(grid3_->gridModel()->index(0, 0));
    grid3_->selectRow(0);
    // Called explicitly because currentRowChanged is not emitted when row 0 was already current.
    StringGrid3Click();
}

void DeclarationPanel::StringGrid3Click() {
    const QModelIndex current = grid3_->currentIndex();
    if (!current.isValid()) return;
    // Model rows leave out the title row while cells() counts it: model row 0 is cells row 1.
    const int row = current.row() + 1;
    const auto cell = [&](int column) { return grid3_->cells(column, row); };

    // The grid amounts the declaration holds, under their grid numbers.
    QVector<QStringList> amounts;
    // Both ends are included. A blank cell adds no row; a filled one is listed under its column's
    // title.
    for (int c = kVatFirstGridColumn; c <= kVatLastGridColumn; ++c) {
        const QString amount = cell(c);
        if (!amount.isEmpty()) amounts.push_back({grid3_->cells(c, 0), amount});
    }
    // Set even when no amount was found, unlike in showFirstPass.
    grid2_->setDataRows(std::move(amounts));

    // Only the exact text YES ticks a box; an empty cell or "yes" clears it.
    check1_->setChecked(cell(kVatClientListingColumn) == QLatin1String("YES"));
    check2_->setChecked(cell(kVatRestitutionColumn) == QLatin1String("YES"));
    check4_->setChecked(cell(kVatPaymentColumn) == QLatin1String("YES"));
    label40_->setText(cell(kVatYearColumn));
    label45_->setText(cell(kVatReferenceColumn));
    // A filled quarter wins over the month, which is shown only when the quarter cell is empty.
    if (!cell(kVatQuarterColumn).isEmpty()) {
        label41_->setText(QStringLiteral("Kwartaal:"));
        label42_->setText(cell(kVatQuarterColumn));
    } else {
        label41_->setText(QStringLiteral("Maand:"));
        label42_->setText(cell(kVatMonthColumn));
    }
    label46_->setText(cell(kVatNameColumn));
    // Receivers get the declarant's fields in this order: name, street, postcode, city, VAT
    // number.
    emit declarantShown({cell(kVatNameColumn), cell(kVatStreetColumn), cell(kVatPostcodeColumn), cell(kVatCityColumn),
                         cell(kVatVatNumberColumn)});
    grid2_->autoSizeColumns();
}

} // namespace kivora
