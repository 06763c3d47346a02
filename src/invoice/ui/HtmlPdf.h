#pragma once
// Lays out readable HTML on A4 portrait pages with Qt's rich text layout and
// writes it as a PDF into memory (no file); and prints a PDF held in memory.
// Both are safe on a worker thread (QTextDocument and QPdfWriter, no widgets).

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class QPrinter;

namespace kivora {

struct HtmlPdfRequest {
    std::string html;     // UTF-8
    std::string footer;   // running footer text, plain (UTF-8)
    QString pageOfPages;  // translated page number form with %1 and %2 ("page %1 of %2")
    QString title;        // the PDF's title property
};

// Called between pages, with pages done and pages in all.
using HtmlPdfProgress = std::function<void(int done, int total)>;

// The PDF's bytes. Returns null when cancel became true before the end.
// Throws std::runtime_error when the PDF cannot be written.
std::shared_ptr<const std::string> renderHtmlToPdf(const HtmlPdfRequest& request,
                                                   const std::atomic<bool>* cancel = nullptr,
                                                   const HtmlPdfProgress& progress = {});

// Prints every page of a PDF held in memory on an already set-up printer (its
// page range honoured). Throws std::runtime_error when the PDF cannot be read
// or the printer cannot be started.
void printPdf(const std::string& pdfBytes, QPrinter& printer);

} // namespace kivora
