// Main window: the document's checks against the rule sets — run on a worker
// thread after every open and after edits, shown in the Checks tab and as the
// verdict in the status strip, a finding shown where it points, and the
// report exported.
#include "app/ui/Hoofd.h"

#include "base/Files.h"
#include "base/ui/Controls.h"
#include "checks/CheckTexts.h"
#include "checks/ReportHtml.h"
#include "checks/Validate.h"
#include "checks/ui/ChecksPanel.h"
#include "invoice/ui/PdfComparePanel.h"
#include "documents/XmlTree.h"
#include "documents/ui/DocumentView.h"
#include "documents/ui/XmlTreeModel.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLineEdit>
#include <QTabWidget>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <filesystem>

namespace kivora {

namespace {

constexpr int kCheckPauseMs = 500;  // after the last edit
constexpr int kVerdictShownWhole = 200;  // pixels: the status strip keeps room for the rest
const char* const kChecksTab = "Checks";

// The boxes that show a business term, by term.
struct TermBox {
    std::string_view term;
    int edit;
};
constexpr TermBox kTermBoxes[] = {
    {"BT-27", 1},  {"BT-35", 2},  {"BT-38", 3},  {"BT-37", 4},  {"BT-40", 20},  {"BT-31", 5},
    {"BT-44", 6},  {"BT-50", 7},  {"BT-53", 8},  {"BT-52", 9},  {"BT-55", 22},  {"BT-48", 10},
    {"BT-109", 11}, {"BT-112", 12}, {"BT-115", 14}, {"BT-114", 15}, {"BT-113", 16}, {"BT-107", 17},
    {"BT-108", 18}, {"BT-106", 19},
};

struct CheckResult {
    CheckReport report;
    std::string detail;
    std::shared_ptr<const XmlTree> tree;
};

} // namespace

void TForm1::setupChecks() {
    checkPool_ = std::make_unique<QThreadPool>();
    checkPool_->setMaxThreadCount(1);  // one check at a time; a stale one waiting is skipped

    TabChecks = new QWidget;
    TabChecks->setObjectName(QStringLiteral("TabChecks"));
    auto* layout = new QVBoxLayout(TabChecks);
    layout->setContentsMargins(2, 2, 2, 2);
    checks_ = new ChecksPanel([this](const std::string& text) { return Vertaal(text); }, TabChecks);
    layout->addWidget(checks_);
    PageControl1->insertTab(PageControl1->indexOf(TabSheet3) + 1, TabChecks, QStringLiteral("Checks"));

    // The verdict closes the status strip under the tabs.
    LB_Verdict = new VerdictLabel(Panel7);
    setBold(LB_Verdict);
    LB_Verdict->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (auto* strip = qobject_cast<QBoxLayout*>(Panel7->layout())) {
        strip->addSpacing(16);
        strip->addWidget(LB_Verdict, 1);
    }
    connect(LB_Verdict, &VerdictLabel::clicked, this, [this] { PageControl1->setCurrentWidget(TabChecks); });

    checkPause_ = new QTimer(this);
    checkPause_->setSingleShot(true);
    checkPause_->setInterval(kCheckPauseMs);
    connect(checkPause_, &QTimer::timeout, this, [this] {
        const BackgroundWork::Job pause = std::exchange(checkPauseJob_, 0);
        startChecks(nullptr, document_.text.toBytes());
        background_.finished(pause);  // after the check's own job has started: never idle in between
    });
    // Typed in the raw-text view (expert mode).
    connect(Memo1, &DocumentView::textEdited, this, [this] { scheduleChecks(); });
    connect(checks_, &ChecksPanel::findingActivated, this, [this](const Finding& f) { guard([&] { showFinding(f); }); });
    connect(checks_, &ChecksPanel::exportJsonRequested, this, [this] { guard([&] { SB_ChecksJsonClick(); }); });
    connect(checks_, &ChecksPanel::exportPdfRequested, this, [this] { guard([&] { SB_ChecksPdfClick(); }); });
    // The PDF export follows the hook, which may be set after the window is made.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this] { checks_->setPdfExportEnabled(static_cast<bool>(renderReportPdf)); });
}

void TForm1::checkOpenedDocument() {
    checkPause_->stop();
    if (checkPauseJob_) background_.finished(std::exchange(checkPauseJob_, 0));
    if (!document_.tree && (document_.text.empty() || document_.kind == DocumentKind::Pdf)) {
        clearChecks();
        return;
    }
    ++checkGeneration_;  // a check of the previous document is not shown
    checks_->showChecking();
    showCheckVerdict();
    afterFirstPaint([this] {
        // The document as it is by then (a later open has queued its own check).
        if (document_.tree) startChecks(document_.tree, std::string());
        else if (!document_.text.empty() && document_.kind != DocumentKind::Pdf)
            startChecks(nullptr, document_.text.toBytes());  // not well-formed: said so, with the reader's message
    });
}

void TForm1::scheduleChecks() {
    if (document_.text.empty() || document_.kind == DocumentKind::Pdf) return;
    ++checkGeneration_;  // a check under way is of a text that no longer is
    if (!checkPauseJob_) checkPauseJob_ = background_.started(QStringLiteral("Waiting to check the edited document"));
    checkPause_->start();
    checks_->showChecking();
    showCheckVerdict();
}

void TForm1::clearChecks() {
    ++checkGeneration_;
    if (checkPause_) checkPause_->stop();
    if (checkPauseJob_) background_.finished(std::exchange(checkPauseJob_, 0));
    checkedTree_.reset();
    if (!checks_) return;
    checks_->clear();
    showCheckVerdict();
}

void TForm1::startChecks(std::shared_ptr<const XmlTree> tree, std::string bytes) {
    const std::uint64_t generation = ++checkGeneration_;
    const BackgroundWork::Job job = background_.started(QStringLiteral("Checking the document"));
    checks_->showChecking();
    showCheckVerdict();
    checkPool_->start([this, generation, job, tree = std::move(tree), bytes = std::move(bytes),
                       sets = builtRuleSets()]() mutable {
        auto result = std::make_shared<CheckResult>();
        // A check queued behind another whose document has changed since is skipped.
        if (generation == checkGeneration_.load()) {
            try {
                if (!tree) {
                    try {
                        tree = std::make_shared<const XmlTree>(XmlTree::parse(bytes));
                    } catch (const std::runtime_error& e) {
                        result->report.reason = std::string(kReasonNotXml);
                        result->detail = e.what();
                    }
                }
                if (tree) result->report = checkDocument(*tree, sets);
                result->tree = std::move(tree);
            } catch (const std::exception& e) {  // out of memory and the like: the verdict says the check failed
                result->report = CheckReport{};
                result->report.reason = std::string(kReasonCheckFailed);
                result->detail = e.what();
                result->tree.reset();
            }
        }
        QMetaObject::invokeMethod(
            this,
            [this, generation, job, result] {
                if (generation == checkGeneration_.load()) {
                    checkedTree_ = result->tree;
                    checks_->showReport(std::move(result->report), std::move(result->detail));
                    checks_->setPdfExportEnabled(static_cast<bool>(renderReportPdf));
                    showCheckVerdict();
                }
                background_.finished(job);
            },
            Qt::QueuedConnection);
    });
}

void TForm1::showCheckVerdict() {
    const QString checks = checks_->verdictText();
    const QString text = verdictWithComparison(checks);
    LB_Verdict->setText(text);  // shortened to its room, the whole text as its tooltip
    // A short verdict is shown whole beside the document's profile; a long
    // reason takes no more than its share of the strip. What the PDF copy's
    // comparison adds takes the room there is, at least a dash and an
    // ellipsis after the checks' verdict: room kept whether or not it comes,
    // so that its result, coming later, never moves the window's layout.
    const QString kept = checks.isEmpty() ? checks : checks + QStringLiteral(" \u2014 \u2026");
    const int whole = LB_Verdict->fontMetrics().horizontalAdvance(kept) + 2 * LB_Verdict->margin() + 4;
    LB_Verdict->setMinimumWidth(std::min(whole, kVerdictShownWhole));
    setLabelColour(LB_Verdict, checks_->verdictColour());
}

// ---- a finding shown ----

void TForm1::showFinding(const Finding& finding) {
    // The XML tab shows the tree the findings point into (after an edit: the text as it now is).
    if (checkedTree_ && TreeView1->xmlModel()->tree() != checkedTree_.get()) FillXMLTree(checkedTree_);
    const XmlTree* tree = TreeView1->xmlModel()->tree();
    if (tree && finding.node >= 0 && static_cast<std::size_t>(finding.node) < tree->size()) {
        std::vector<int> rows;
        for (std::int32_t n = finding.node; n >= 0; n = tree->parent(n)) rows.push_back(tree->row(n));
        QModelIndex index;
        for (auto row = rows.rbegin(); row != rows.rend(); ++row) index = TreeView1->xmlModel()->index(*row, 0, index);
        if (index.isValid()) {
            TreeView1->setCurrentIndex(index);
            TreeView1->scrollTo(index);
        }
    }
    if (finding.line > 0 && static_cast<std::size_t>(finding.line) <= document_.text.count())
        Memo1->setCaret(TextPos{static_cast<std::size_t>(finding.line - 1), 0});

    for (const TermBox& t : kTermBoxes) {
        if (t.term != finding.term) continue;
        QLineEdit* box = edit(t.edit);
        for (QWidget* tab : {TabPersoon, TabFactuur})
            if (tab->isAncestorOf(box) && PageControl1->isTabVisible(PageControl1->indexOf(tab))) {
                PageControl1->setCurrentWidget(tab);
                box->setFocus();
                return;
            }
    }
    PageControl1->setCurrentWidget(TabSheet3);
    TreeView1->setFocus();
}

// ---- the report exported ----

namespace {

std::string exportName(const std::string& documentPath, const char* extension) {
    if (documentPath.empty()) return std::string("checks") + extension;
    std::filesystem::path p(documentPath);
    p.replace_extension(std::string(".checks") + extension);
    return p.string();
}

} // namespace

void TForm1::SB_ChecksJsonClick() {
    if (!checks_->hasReport()) return;
    const auto chosen = prompts().chooseSaveFile(Vertaal("Export as JSON"), std::string(),
                                                 exportName(document_.path, ".json"));
    if (!chosen) return;
    FileCheck check;
    check.file = document_.path;
    check.report = checks_->report();
    check.detail = checks_->detail();
    saveUserFile(*chosen, validationJson({check}));
}

void TForm1::SB_ChecksPdfClick() {
    if (!checks_->hasReport() || !renderReportPdf) return;
    const auto chosen = prompts().chooseSaveFile(Vertaal("Export as PDF"), std::string(),
                                                 exportName(document_.path, ".pdf"));
    if (!chosen) return;
    const std::string name = document_.path.empty() ? std::string()
                                                    : std::filesystem::path(document_.path).filename().string();
    const std::string html = reportHtml(checks_->report(), checks_->detail(), name,
                                        [this](const std::string& text) { return Vertaal(text); });
    BusyCursor busy;
    saveUserFile(*chosen, renderReportPdf(html));
}

// ---- interface language ----

void TForm1::translateChecks() {
    PageControl1->setTabText(PageControl1->indexOf(TabChecks), fromUtf8(Vertaal(kChecksTab)));
    checks_->retranslate();
    if (compare_) compare_->retranslate();
    showCheckVerdict();
}

} // namespace kivora
