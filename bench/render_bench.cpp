// The readable invoice's PDF: an invoice line table of 100, 2000 and 20 000 rows laid
// out on A4 pages and written into memory by renderHtmlToPdf. Four forms of
// the same table show what the HTML's form costs:
//   plain      - alignment by attributes, cellpadding on the table
//   classes    - one <style> block, a class on each numeric cell
//   inline     - a style attribute with padding and a border on every cell
//   chunked    - as plain, but a new table (with its header) every 200 rows
// For each: parsing alone (setHtml), layout alone (page size set, page count
// asked), and the whole render, split at the first page reported into
// "to first page" (parse + layout + one page) and "writing" (the other pages);
// and how soon a render of 20 000 rows stops once cancelled.
//
// Run: QT_QPA_PLATFORM=offscreen build/bench/render_bench
#include "invoice/ui/HtmlPdf.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

using namespace kivora;

namespace {

enum Form { Plain, Classes, Inline, Chunked };

std::string invoiceHtml(int rows, Form form) {
    std::string html = "<html><head><meta charset=\"utf-8\">";
    if (form == Classes)
        html += "<style>td.n { text-align: right; } th { text-align: left; background-color: #e8e8e8; }</style>";
    html += "</head><body><h2>Invoice INV-2024-0017</h2><p>Seller: Acme Trading BV, Keizersgracht 1, Amsterdam<br>"
            "Buyer: \xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1 Imports / \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 "
            "Trade</p>";
    const char* tableStart = form == Plain || form == Chunked
                                 ? "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\" border=\"0\">"
                                 : "<table width=\"100%\" cellspacing=\"0\">";
    const char* header = "<thead><tr><th>#</th><th>Item</th><th>Quantity</th><th>Unit</th><th>Price</th><th>VAT</th>"
                         "<th>Amount</th></tr></thead><tbody>";
    html += tableStart;
    html += header;
    char buf[2048];
    for (int i = 1; i <= rows; ++i) {
        if (form == Chunked && i > 1 && i % 200 == 1) {
            html += "</tbody></table>";
            html += tableStart;
            html += header;
        }
        const char* item = (i % 3 == 0) ? "Consulting services, hourly rate (senior)" : "Widget A4 caf\xC3\xA9 cr\xC3\xA8me";
        const double qty = 1 + i % 17;
        const double price = 12.5 + i % 100;
        switch (form) {
        case Plain:
        case Chunked:
            std::snprintf(buf, sizeof buf,
                          "<tr><td>%d</td><td>%s</td><td align=\"right\">%.2f</td><td>C62</td>"
                          "<td align=\"right\">%.2f</td><td align=\"right\">21%%</td><td align=\"right\">%.2f</td></tr>",
                          i, item, qty, price, qty * price);
            break;
        case Classes:
            std::snprintf(buf, sizeof buf,
                          "<tr><td>%d</td><td>%s</td><td class=\"n\">%.2f</td><td>C62</td>"
                          "<td class=\"n\">%.2f</td><td class=\"n\">21%%</td><td class=\"n\">%.2f</td></tr>",
                          i, item, qty, price, qty * price);
            break;
        case Inline: {
            const char* s = "style=\"padding: 2px 4px; border-bottom: 1px solid #cccccc; text-align: right\"";
            const char* l = "style=\"padding: 2px 4px; border-bottom: 1px solid #cccccc\"";
            std::snprintf(buf, sizeof buf,
                          "<tr><td %s>%d</td><td %s>%s</td><td %s>%.2f</td><td %s>C62</td>"
                          "<td %s>%.2f</td><td %s>21%%</td><td %s>%.2f</td></tr>",
                          l, i, l, item, s, qty, l, s, price, s, s, qty * price);
            break;
        }
        }
        html += buf;
    }
    html += "</tbody></table><p>Total: see above</p></body></html>";
    return html;
}

long peakRssKb() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atol(line + 6);
    std::fclose(f);
    return kb;
}

// Parsing and layout alone, with the settings renderHtmlToPdf uses (writer
// resolution 300 dpi, A4 with 15 mm margins, DejaVu Sans 9 pt).
void BM_ParseAndLayout(benchmark::State& state) {
    const std::string html = invoiceHtml(static_cast<int>(state.range(0)), static_cast<Form>(state.range(1)));
    const QString text = QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size()));
    for (auto _ : state) {
        QPdfWriter writer(QStringLiteral("/dev/null"));
        writer.setResolution(300);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                         QPageLayout::Millimeter));
        QTextDocument doc;
        doc.setUndoRedoEnabled(false);
        doc.documentLayout()->setPaintDevice(&writer);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(9);
        doc.setDefaultFont(font);
        doc.setDocumentMargin(0);
        QElapsedTimer t;
        t.start();
        doc.setHtml(text);
        const double parse = double(t.nsecsElapsed()) / 1e6;
        t.restart();
        doc.setPageSize(QSizeF(writer.width(), writer.height() - 100));
        const int pages = doc.pageCount();
        const double layout = double(t.nsecsElapsed()) / 1e6;
        state.counters["parse_ms"] = parse;
        state.counters["layout_ms"] = layout;
        state.counters["pages"] = pages;
    }
    state.counters["html_MB"] = double(html.size()) / 1e6;
}

void BM_RenderHtmlToPdf(benchmark::State& state) {
    HtmlPdfRequest request;
    request.html = invoiceHtml(static_cast<int>(state.range(0)), static_cast<Form>(state.range(1)));
    request.footer = "INV-2024-0017 - Acme Trading BV";
    request.pageOfPages = QStringLiteral("page %1 of %2");
    request.title = QStringLiteral("Invoice INV-2024-0017");
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        double firstPage = 0;
        int pages = 0;
        const auto pdf = renderHtmlToPdf(request, nullptr, [&](int done, int total) {
            if (done == 1) firstPage = double(t.nsecsElapsed()) / 1e6;
            pages = total;
        });
        const double total = double(t.nsecsElapsed()) / 1e6;
        state.counters["toFirstPage_ms"] = firstPage;
        state.counters["writing_ms"] = total - firstPage;
        state.counters["pages"] = pages;
        state.counters["pdf_MB"] = pdf ? double(pdf->size()) / 1e6 : 0;
    }
    state.counters["peakRss_MB"] = double(peakRssKb()) / 1024;
}

// How long a render of 20 000 rows takes to give up after its cancel flag is
// set, the flag being set a given time after the start (during parsing,
// layout or writing, depending on the machine).
void BM_CancelLatency(benchmark::State& state) {
    HtmlPdfRequest request;
    request.html = invoiceHtml(20000, static_cast<Form>(state.range(0)));
    request.pageOfPages = QStringLiteral("page %1 of %2");
    for (auto _ : state) {
        std::atomic<bool> cancel{false};
        int pagesDone = 0;
        QElapsedTimer t;
        t.start();
        std::thread worker([&] { renderHtmlToPdf(request, &cancel, [&](int done, int) { pagesDone = done; }); });
        std::this_thread::sleep_for(std::chrono::milliseconds(state.range(1)));
        const qint64 setAt = t.nsecsElapsed();
        cancel = true;
        worker.join();
        state.counters["afterCancel_ms"] = double(t.nsecsElapsed() - setAt) / 1e6;
        state.counters["pagesDone"] = pagesDone;
    }
}
BENCHMARK(BM_CancelLatency)
    ->ArgsProduct({{Plain, Chunked}, {2000, 6000}})
    ->ArgNames({"form", "delay_ms"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void args(benchmark::internal::Benchmark* b) {
    for (const int rows : {100, 2000, 20000})
        for (const int form : {Plain, Classes, Inline, Chunked}) b->Args({rows, form});
    b->ArgNames({"rows", "form"});
}

BENCHMARK(BM_ParseAndLayout)->Apply(args)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderHtmlToPdf)->Apply(args)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
