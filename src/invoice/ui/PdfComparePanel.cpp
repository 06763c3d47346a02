/*
 * Shows a comparison's outcome as a status line above a list of terms. The state is comparing_ and
 * comparison_: showComparing(), showComparison() and clear() set both and then call fill(), which
 * rebuilds the status and the rows from them. Rows follow the order of the comparison's terms, so
 * the row number sent with termActivated can be handed to termAt().
 */
#include "invoice/ui/PdfComparePanel.h"

#include "base/ui/Controls.h"
#include "invoice/PdfCompare.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kivora {

namespace {

// English source texts, translated by tr8() when shown. Numbers are put in after translation, so a
// translated text must keep its %1 and %2.
const char* const kSection = "PDF copy";
const char* const kComparing = "Comparing with the PDF copy...";
const char* const kAllFound = "Every value of the XML was found in the PDF copy.";
const char* const kSomeMissing = "Values of the XML not found in the PDF copy: %1 of %2.";
const char* const kFoundOnPage = "found on page %1";
const char* const kNotFound = "not found in the PDF";
const char* const kValueNotFound = "PDF copy: %1 value not found";
const char* const kValuesNotFound = "PDF copy: %1 values not found";
const char* const kColumns[] = {"Term", "Value in the XML", "In the PDF copy"};

const QColor kFoundColour(0, 128, 0);
const QColor kMissingColour(190, 120, 0);

// Enter on a row does what a double-click does.
class TermList final : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    std::function<void(int)> onEnter;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
            // The key is used up here and does not reach QTreeWidget; without a current row it
            // takes the usual path.
            if (onEnter) onEnter(currentIndex().row());
            return;
        }
        QTreeWidget::keyPressEvent(event);
    }
};

} // namespace

PdfComparePanel::PdfComparePanel(Translate translate, QWidget* parent)
    : QGroupBox(parent), translate_(std::move(translate)) {
    setObjectName(QStringLiteral("GB_PdfCompare"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    status_ = label("LB_PdfCompare", QString(), this);
    status_->setWordWrap(true);
    status_->setTextFormat(Qt::PlainText);
    v->addWidget(status_);
    auto* list = new TermList(this);
    list_ = list;
    list_->setObjectName(QStringLiteral("PdfCompareList"));
    list_->setColumnCount(3);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->header()->setStretchLastSection(true);
    v->addWidget(list_, 1);
    // Set through the TermList pointer, as list_ is a plain QTreeWidget. Enter and double-click
    // both emit for terms not found too, so a receiver has to look at the term's status.
    list->onEnter = [this](int row) { emit termActivated(row); };
    connect(list_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { emit termActivated(list_->indexOfTopLevelItem(item)); });
    // Comes last because it writes to status_ and list_, which must exist by then.
    retranslate();
}

// Defined here because the unique_ptr needs the complete PdfComparison to delete it, and the
// header only declares that type.
PdfComparePanel::~PdfComparePanel() = default;

QString PdfComparePanel::tr8(const std::string& text) const {
    return fromUtf8(translate_ ? translate_(text) : text);
}

void PdfComparePanel::showComparing() {
    comparing_ = true;
    comparison_.reset();
    fill();
}

void PdfComparePanel::showComparison(PdfComparison c) {
    comparing_ = false;
    comparison_ = std::make_unique<PdfComparison>(std::move(c));
    fill();
}

void PdfComparePanel::clear() {
    comparing_ = false;
    comparison_.reset();
    fill();
}

QString PdfComparePanel::verdictText() const {
    if (comparing_ || !comparison_ || !comparison_->comparable) return {};
    const std::size_t missing = comparison_->notFound();
    if (missing == 0) return {};
    return tr8(missing == 1 ? kValueNotFound : kValuesNotFound).arg(missing);
}

const ComparedTerm* PdfComparePanel::termAt(int row) const {
    if (!comparison_ || !comparison_->comparable || row < 0 ||
        static_cast<std::size_t>(row) >= comparison_->terms.size())
        return nullptr;
    // Points into comparison_, so it dangles after the next showComparing(), showComparison() or
    // clear().
    return &comparison_->terms[static_cast<std::size_t>(row)];
}

void PdfComparePanel::retranslate() {
    setTitle(tr8(kSection));
    QStringList headers;
    for (const char* c : kColumns) headers << tr8(c);
    list_->setHeaderLabels(headers);
    // The status and the rows hold translated text, so they are built anew; this also drops the
    // list's current row.
    fill();
}

void PdfComparePanel::fill() {
    // Emptied before the early returns below, so those states never keep rows of an earlier
    // comparison.
    list_->clear();
    if (comparing_) {
        status_->setText(tr8(kComparing));
        return;
    }
    if (!comparison_) {
        status_->clear();
        return;
    }
    const PdfComparison& c = *comparison_;
    if (!c.comparable) {
        // Why nothing was compared; the rows would only repeat it.
        QString text = tr8(c.reason);
        if (!c.detail.empty()) text += QStringLiteral(" (") + fromUtf8(c.detail) + QStringLiteral(")");
        status_->setText(text);
        return;
    }
    const std::size_t missing = c.notFound();
    // Each arg() fills the lowest place number left: 2 missing of 9 terms gives "2 of 9".
    status_->setText(missing == 0 ? tr8(kAllFound) : tr8(kSomeMissing).arg(missing).arg(c.terms.size()));
    for (const ComparedTerm& t : c.terms) {
        const bool found = t.status == TermStatus::Found;
        auto* item = new QTreeWidgetItem(list_);
        item->setText(0, fromUtf8(t.id) + QStringLiteral(" ") + tr8(t.name));
        item->setText(1, fromUtf8(t.value));
        // Pages are counted from 0 in the term and from 1 on screen: page 0 reads "found on page
        // 1".
        item->setText(2, found ? tr8(kFoundOnPage).arg(t.page + 1) : tr8(kNotFound));
        item->setForeground(2, found ? kFoundColour : kMissingColour);
        // Tooltips take markup as rich text: the document's own text is shown as it is.
        for (int col = 0; col < 3; ++col) item->setToolTip(col, plainToolTip(item->text(col)));
    }
    // Done once the rows are in, since the widths come from their contents; the last column
    // stretches over the rest.
    list_->resizeColumnToContents(0);
    list_->resizeColumnToContents(1);
}

} // namespace kivora
