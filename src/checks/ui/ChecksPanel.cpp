/*
 * Shows the outcome of a check as a coloured verdict above a sortable, filterable list, with the
 * chosen finding written out below. showReport stores the report and hands its findings to
 * FindingsModel. A sort and filter proxy sits between that model and the list, so rows coming from
 * the list are proxy rows and must go through findingAt to reach a Finding. Verdict text and
 * colour are worked out from checking_, hasReport_ and report_, so a method that changes these has
 * to call refreshVerdict afterwards.
 */
#include "checks/ui/ChecksPanel.h"

#include "base/ui/Controls.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>

namespace kivora {

namespace {

// English source texts: tr8 passes them to translate_ when they are shown, and leaves them
// unchanged when there is no translate_.
const char* const kChecking = "Checking...";
const char* const kAll = "All findings";
const char* const kOnlyErrors = "Errors only";
const char* const kOnlyWarnings = "Warnings only";
const char* const kExportPdf = "Export as PDF";
const char* const kExportJson = "Export as JSON";
const char* const kLineWord = "Line";

const QColor kErrorColour(200, 0, 0);
const QColor kWarningColour(190, 120, 0);  // amber, readable on white
const QColor kValidColour(0, 128, 0);

// These numbers are the model's columns and also index kFindingColumns for the captions, so both
// must keep the same order. ColumnCount has to stay last.
enum Column { ColSeverity, ColRule, ColTerm, ColMessage, ColWhere, ColLine, ColumnCount };

// The list: Enter on a row does what a double-click does. (Not the view's
// activated signal: a desktop set to open items on a single click would show
// a finding at every click.)
class FindingList final : public QTreeView {
public:
    using QTreeView::QTreeView;
    // Receives the list's current index, which belongs to the proxy and not to FindingsModel.
    std::function<void(const QModelIndex&)> onEnter;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Return is the main key and Enter the one on the keypad. The early return keeps the key
        // from the view's own handling; with no current row it goes on to the base class.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
            if (onEnter) onEnter(currentIndex());
            return;
        }
        QTreeView::keyPressEvent(event);
    }
};

} // namespace

// ---- the findings' model ----

void FindingsModel::setFindings(std::vector<Finding> findings) {
    // The proxy and the list drop their indexes and row mapping on a reset, so the vector may be
    // swapped only between these two calls.
    beginResetModel();
    findings_ = std::move(findings);
    endResetModel();
}

void FindingsModel::setTranslate(ReportTranslate translate) {
    translate_ = std::move(translate);
    // An empty model has no cell (0, 0) to report as changed, but its header still needs new
    // captions.
    if (!findings_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

QString FindingsModel::tr8(const std::string& text) const { return fromUtf8(translate_ ? translate_(text) : text); }

int FindingsModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(findings_.size());
}

int FindingsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant FindingsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Finding& f = findings_[static_cast<std::size_t>(index.row())];
    const bool error = f.severity == Severity::Error;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        QString text;
        switch (index.column()) {
        case ColSeverity: text = tr8(error ? kSeverityError : kSeverityWarning); break;
        case ColRule: text = fromUtf8(f.id); break;
        case ColTerm: text = fromUtf8(f.term); break;
        case ColMessage: text = tr8(f.message); break;
        case ColWhere: text = fromUtf8(f.path); break;
        case ColLine: text = QString::number(f.line); break;
        default: break;
        }
        // A tooltip takes markup as rich text: the document's own text is shown as it is.
        return role == Qt::ToolTipRole ? QVariant(plainToolTip(text)) : QVariant(text);
    }
    case Qt::DecorationRole:
        if (index.column() == ColSeverity)
            return QApplication::style()->standardIcon(error ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxWarning);
        return {};
    case Qt::ForegroundRole:
        if (index.column() == ColSeverity) return error ? kErrorColour : kWarningColour;
        return {};
    // The untranslated word the panel's filter compares with, so filtering does not depend on the
    // interface language.
    case Qt::UserRole:
        return index.column() == ColSeverity ? QVariant(QString::fromLatin1(severityText(f.severity).data())) : QVariant();
    // In ascending order errors (0) come before warnings (1), and the line stays a number so that
    // 9 sorts before 10. The other columns sort by the text they show.
    case kSortRole:
        switch (index.column()) {
        case ColSeverity: return error ? 0 : 1;
        case ColLine: return f.line;
        default: return data(index, Qt::DisplayRole);
        }
    default:
        return {};
    }
}

QVariant FindingsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount) return {};
    return tr8(kFindingColumns[section]);
}

// ---- the status strip's verdict ----

VerdictLabel::VerdictLabel(QWidget* parent) : ElidedLabel(Qt::ElideRight, parent) {
    setObjectName(QStringLiteral("LB_Verdict"));
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
}

void VerdictLabel::mouseReleaseEvent(QMouseEvent* event) {
    ElidedLabel::mouseReleaseEvent(event);
    // Only a left button released over the label counts, so dragging off it before letting go
    // cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

// ---- the panel ----

ChecksPanel::ChecksPanel(ReportTranslate translate, QWidget* parent) : QWidget(parent), translate_(std::move(translate)) {
    setObjectName(QStringLiteral("ChecksPanel"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    verdict_ = label("LB_ChecksVerdict", QString(), this);
    verdict_->setWordWrap(true);
    setBold(verdict_);
    v->addWidget(verdict_);

    auto* bar = new QHBoxLayout;
    filter_ = new QComboBox(this);
    filter_->setObjectName(QStringLiteral("CB_ChecksFilter"));
    filter_->addItems({tr8(kAll), tr8(kOnlyErrors), tr8(kOnlyWarnings)});
    bar->addWidget(filter_);
    bar->addStretch(1);
    auto button = [this, bar](const char* name, QStyle::StandardPixmap icon, const char* text) {
        QToolButton* b = toolButton(name, icon, tr8(text), this);
        b->setIconSize(QSize(16, 16));
        b->setText(tr8(text));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        bar->addWidget(b);
        return b;
    };
    pdf_ = button("SB_ChecksPdf", QStyle::SP_FileIcon, kExportPdf);
    json_ = button("SB_ChecksJson", QStyle::SP_DialogSaveButton, kExportJson);
    // There is nothing to export yet: showReport turns the JSON button on, setPdfExportEnabled the
    // PDF one.
    pdf_->setEnabled(false);
    json_->setEnabled(false);
    v->addLayout(bar);

    model_ = new FindingsModel(this);
    model_->setTranslate(translate_);
    proxy_ = new QSortFilterProxyModel(this);
    proxy_->setSourceModel(model_);
    // The filter tests the Qt::UserRole word of the severity column, not the caption in the cell.
    proxy_->setFilterKeyColumn(ColSeverity);
    proxy_->setFilterRole(Qt::UserRole);
    proxy_->setSortRole(FindingsModel::kSortRole);
    auto* list = new FindingList(this);
    list_ = list;
    list_->setObjectName(QStringLiteral("CheckList"));
    list_->setModel(proxy_);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Enabling sorting sorts at once by the header's current indicator; the next call takes that
    // back.
    list_->setSortingEnabled(true);
    list_->sortByColumn(-1, Qt::AscendingOrder);  // document order until a column is chosen
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionResizeMode(ColMessage, QHeaderView::Stretch);
    v->addWidget(list_, 1);
    // The chosen finding in full: a narrow list cuts its message and path short.
    findingDetail_ = label("LB_FindingDetail", QString(), this);
    findingDetail_->setWordWrap(true);
    findingDetail_->setTextFormat(Qt::PlainText);
    findingDetail_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    v->addWidget(findingDetail_);
    // setModel gave the list a new selection model, so this connection has to come after it. When
    // no row is current, row() is -1 and showDetail empties the label.
    connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { showDetail(current.row()); });

    // Connected once the items are in and proxy_ exists: adding the first item already moves the
    // index from -1 to 0, and setFilter needs the proxy.
    connect(filter_, &QComboBox::currentIndexChanged, this, [this](int item) {
        setFilter(item == 1 ? Filter::Errors : item == 2 ? Filter::Warnings : Filter::All);
    });
    // Enter and double-click share this path. A row that maps to no finding emits nothing.
    const auto activate = [this](const QModelIndex& index) {
        if (const Finding* f = findingAt(index.row())) emit findingActivated(*f);
    };
    list->onEnter = activate;
    connect(list_, &QTreeView::doubleClicked, this, activate);
    connect(pdf_, &QToolButton::clicked, this, &ChecksPanel::exportPdfRequested);
    connect(json_, &QToolButton::clicked, this, &ChecksPanel::exportJsonRequested);
}

void ChecksPanel::showDetail(int row) {
    const Finding* f = row >= 0 ? findingAt(row) : nullptr;
    if (!f) {
        findingDetail_->clear();
        return;
    }
    QString text = fromUtf8(f->id);
    if (!f->term.empty()) text += QStringLiteral(" (") + fromUtf8(f->term) + QStringLiteral(")");
    text += QStringLiteral(": ") + fromUtf8(translate_ ? translate_(f->message) : f->message);
    if (!f->path.empty()) text += QStringLiteral("\n") + fromUtf8(f->path);
    if (f->line > 0) text += QStringLiteral(" \u00b7 ") + tr8(kLineWord) + QStringLiteral(" ") + QString::number(f->line);
    findingDetail_->setText(text);
}

QString ChecksPanel::tr8(const char* text) const { return fromUtf8(translate_ ? translate_(text) : std::string(text)); }

void ChecksPanel::showReport(CheckReport report, std::string detail) {
    report_ = std::move(report);
    detail_ = std::move(detail);
    hasReport_ = true;
    checking_ = false;
    model_->setFindings(report_.findings());
    for (int c = 0; c < ColumnCount; ++c)
        if (c != ColMessage) list_->resizeColumnToContents(c);
    // A long path keeps the message readable; the detail line shows it whole.
    list_->setColumnWidth(ColWhere, std::min(list_->columnWidth(ColWhere), 140));
    // The model reset drops the current row without a currentRowChanged signal, so the previous
    // finding's text has to be emptied here.
    showDetail(-1);
    json_->setEnabled(true);
    refreshVerdict();
}

void ChecksPanel::showChecking() {
    // report_ and hasReport_ stay as they are, so the last findings can still be read and exported
    // while the new check runs.
    checking_ = true;
    refreshVerdict();
}

void ChecksPanel::clear() {
    report_ = CheckReport{};
    detail_.clear();
    hasReport_ = false;
    checking_ = false;
    model_->setFindings({});
    json_->setEnabled(false);
    pdf_->setEnabled(false);
    refreshVerdict();
}

QString ChecksPanel::verdictText() const {
    // Tested first, because the last report is still stored during a new check and its verdict
    // must not pass for the current one.
    if (checking_) return tr8(kChecking);
    if (!hasReport_) return {};
    return fromUtf8(verdictLine(report_, detail_, translate_));
}

std::optional<QColor> ChecksPanel::verdictColour() const {
    if (checking_ || !hasReport_) return std::nullopt;
    switch (report_.verdict) {
    case Verdict::Valid: return kValidColour;
    case Verdict::Invalid: return kErrorColour;
    case Verdict::NotChecked: break;
    }
    return std::nullopt;
}

void ChecksPanel::refreshVerdict() {
    verdict_->setText(verdictText());
    QPalette pal = verdict_->palette();
    // The fallback comes from the panel's palette, since the label's own still holds the colour of
    // the last verdict.
    pal.setColor(QPalette::WindowText, verdictColour().value_or(palette().color(QPalette::WindowText)));
    verdict_->setPalette(pal);
}

void ChecksPanel::setFilter(Filter filter) {
    const int item = filter == Filter::Errors ? 1 : filter == Filter::Warnings ? 2 : 0;
    if (filter_->currentIndex() != item) filter_->setCurrentIndex(item);  // comes back here through the signal
    // An empty string matches every row, which is how All lifts the filter. The two words must
    // stay equal to what the model returns for Qt::UserRole.
    proxy_->setFilterFixedString(filter == Filter::Errors ? QStringLiteral("error")
                                 : filter == Filter::Warnings ? QStringLiteral("warning")
                                                              : QString());
}

void ChecksPanel::retranslate() {
    // Only captions change here, not the choice, so the box is kept from signalling while its
    // items are rewritten.
    const QSignalBlocker quiet(filter_);
    filter_->setItemText(0, tr8(kAll));
    filter_->setItemText(1, tr8(kOnlyErrors));
    filter_->setItemText(2, tr8(kOnlyWarnings));
    for (auto [b, text] : {std::pair{pdf_, kExportPdf}, std::pair{json_, kExportJson}}) {
        b->setText(tr8(text));
        b->setToolTip(tr8(text));
        b->setAccessibleName(tr8(text));
    }
    // The same translate_ is handed over again so that the model announces its texts as changed.
    // The callable itself must already answer in the new language.
    model_->setTranslate(translate_);
    refreshVerdict();
}

// Without a report the button stays off even when true is passed, so call this after showReport,
// which does not enable it by itself.
void ChecksPanel::setPdfExportEnabled(bool enabled) { pdf_->setEnabled(enabled && hasReport_); }

const Finding* ChecksPanel::findingAt(int row) const {
    // A row outside those shown maps to an invalid index and gives nullptr. The returned pointer
    // refers into the model's vector and lasts only until the next setFindings.
    const QModelIndex source = proxy_->mapToSource(proxy_->index(row, 0));
    if (!source.isValid()) return nullptr;
    return &model_->findings()[static_cast<std::size_t>(source.row())];
}

int ChecksPanel::shownRows() const { return proxy_->rowCount(); }

} // namespace kivora
