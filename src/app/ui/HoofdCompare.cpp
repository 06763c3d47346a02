// Main window: the PDF copy compared with the XML — the invoice's key values
// looked up in the text of its PDF copy on a worker thread after every open
// and every change of the copy, shown in the Checks tab's "PDF copy" section
// and after the verdict, and a found value shown where it lies on its page.
//
// The worker never touches the preview's MuPDF context: readPdfText makes a
// context of its own for each comparison, on the worker, and releases it there.
#include "app/ui/Hoofd.h"

#include "documents/XmlTree.h"
#include "invoice/Invoice.h"
#include "invoice/PdfCompare.h"
#include "invoice/ui/PdfComparePanel.h"
#include "pdf/ui/PdfPane.h"

#include <QThreadPool>
#include <QVBoxLayout>

#include <exception>

namespace kivora {

void TForm1::setupCompare() {
    comparePool_ = std::make_unique<QThreadPool>();
    comparePool_->setMaxThreadCount(1);  // one comparison at a time; a stale one waiting is skipped
    compare_ = new PdfComparePanel([this](const std::string& text) { return Vertaal(text); }, TabChecks);
    if (auto* layout = qobject_cast<QVBoxLayout*>(TabChecks->layout())) {
        layout->addWidget(compare_);
        layout->setStretch(0, 3);
        layout->setStretch(1, 2);
    }
    connect(compare_, &PdfComparePanel::termActivated, this, [this](int row) { guard([&] { showComparedTerm(row); }); });
}

void TForm1::compareWithPdfCopy() {
    const std::uint64_t generation = ++compareGeneration_;
    if (compareCancel_) compareCancel_->store(true);  // the one running is of a copy that no longer is
    compareCancel_.reset();
    if (!document_.tree || document_.kind == DocumentKind::Pdf) {
        clearComparison();
        return;
    }
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    compareCancel_ = cancel;
    const BackgroundWork::Job job = background_.started(QStringLiteral("Comparing the PDF copy with the XML"));
    compare_->showComparing();
    showCheckVerdict();
    // After a party edit the tree lags the text: the worker reads the text as
    // it now is (the last tree when that does not parse).
    std::string text = treeBehindText_ ? document_.text.toBytes() : std::string();
    comparePool_->start([this, generation, job, cancel, tree = document_.tree, text = std::move(text),
                         bytes = document_.pdfBytes]() mutable {
        auto result = std::make_shared<std::optional<PdfComparison>>();
        if (!cancel->load()) {
            try {
                if (!text.empty()) {
                    try {
                        tree = std::make_shared<const XmlTree>(XmlTree::parse(text));
                    } catch (const std::runtime_error&) {
                    }
                }
                const Invoice invoice = readInvoice(*tree);
                *result = comparePdf(invoice, bytes.get(), cancel.get());
            } catch (const PdfTextCancelled&) {
                // a newer comparison replaces it
            } catch (const std::exception& e) {  // out of memory and the like
                PdfComparison failed;
                failed.reason = kCompareUnreadable;
                failed.detail = e.what();
                *result = std::move(failed);
            }
        }
        QMetaObject::invokeMethod(
            this,
            [this, generation, job, result] {
                if (generation == compareGeneration_.load() && *result) {
                    compare_->showComparison(std::move(**result));
                    showCheckVerdict();
                }
                background_.finished(job);
            },
            Qt::QueuedConnection);
    });
}

void TForm1::clearComparison() {
    ++compareGeneration_;
    if (compareCancel_) compareCancel_->store(true);
    compareCancel_.reset();
    if (!compare_) return;
    compare_->clear();
    if (LB_Verdict) showCheckVerdict();
}

void TForm1::showComparedTerm(int row) {
    const ComparedTerm* term = compare_->termAt(row);
    if (!term || term->status != TermStatus::Found || !document_.pdfBytes) return;
    if (paneSource_ != PaneSource::Embedded) showPdfCopy();
    if (paneSource_ != PaneSource::Embedded) return;  // the copy could not be shown (said already)
    pdf_->showHighlight(term->page, term->pageBounds, {term->box});
}

QString TForm1::verdictWithComparison(const QString& checksVerdict) const {
    const QString missing = compare_ ? compare_->verdictText() : QString();
    if (missing.isEmpty()) return checksVerdict;
    if (checksVerdict.isEmpty()) return missing;
    return checksVerdict + QStringLiteral(" \u2014 ") + missing;
}

} // namespace kivora
