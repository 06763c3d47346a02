// The raw-text view (Memo1) on a 20 MB document whose line 3 is a 20 MB Base64
// attachment: loading the lines, first paint, scrolling to the end of the long
// line, typing inside it. Painting goes offscreen into a QImage. QPlainTextEdit
// is measured on the same document in the same run for comparison.
//
// Run: QT_QPA_PLATFORM=offscreen build/bench/textview_bench
#include "documents/DocumentText.h"
#include "documents/ui/DocumentView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace kivora;

namespace {

constexpr std::size_t kLongLine = 20u << 20;  // 20 MB
const QSize kViewSize(1000, 700);

std::string documentBytes() {
    std::string doc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\" "
        "xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\" "
        "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">\n"
        "<cbc:EmbeddedDocumentBinaryObject mimeCode=\"application/pdf\" filename=\"invoice.pdf\">";
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::size_t start = doc.size();
    doc.resize(start + kLongLine);
    std::uint32_t x = 12345;
    for (std::size_t i = start; i < doc.size(); ++i) {
        x = x * 1103515245u + 12345u;
        doc[i] = alphabet[(x >> 16) & 63];
    }
    doc += "</cbc:EmbeddedDocumentBinaryObject>\n";
    for (int k = 0; k < 2000; ++k)
        doc += "  <cac:InvoiceLine><cbc:ID>" + std::to_string(k) +
               "</cbc:ID><cbc:Note>Caf\xC3\xA9 cr\xC3\xA8me, 2 \xC3\x97 A4</cbc:Note></cac:InvoiceLine>\n";
    doc += "</Invoice>\n";
    return doc;
}

const std::string& bytes() {
    static const std::string b = documentBytes();
    return b;
}

DocumentText& document() {
    static DocumentText text = [] {
        DocumentText t;
        t.loadBytes(bytes());
        return t;
    }();
    return text;
}

std::unique_ptr<DocumentView> makeView() {
    auto v = std::make_unique<DocumentView>();
    v->resize(kViewSize);
    v->show();
    QApplication::processEvents();
    return v;
}

void paint(QWidget& w, QImage& img) {
    w.render(&img);
    benchmark::DoNotOptimize(img.constBits());
}

// Hands the lines to the view: every line is measured (columns, wrap rows).
void BM_LoadLines(benchmark::State& state) {
    DocumentText& text = document();
    auto view = makeView();
    for (auto _ : state) view->setDocumentText(&text);
    state.counters["MB"] = double(bytes().size()) / (1 << 20);
}
BENCHMARK(BM_LoadLines)->Unit(benchmark::kMillisecond);

// First paint after the lines were loaded, with the long line on screen.
void BM_FirstPaint(benchmark::State& state) {
    DocumentText& text = document();
    auto view = makeView();
    view->setNoWordWrap(state.range(0) == 0);
    QImage img(kViewSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        view->setDocumentText(&text);
        state.ResumeTiming();
        paint(*view, img);
    }
    state.SetLabel(state.range(0) ? "wrapping" : "no wrapping");
}
BENCHMARK(BM_FirstPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Scrolling from the start of the long line to its end, then painting.
void BM_ScrollToLineEnd(benchmark::State& state) {
    auto view = makeView();
    view->setDocumentText(&document());
    QImage img(kViewSize, QImage::Format_ARGB32_Premultiplied);
    QScrollBar* h = view->horizontalScrollBar();
    for (auto _ : state) {
        state.PauseTiming();
        h->setValue(0);
        paint(*view, img);
        state.ResumeTiming();
        h->setValue(h->maximum());
        paint(*view, img);
    }
}
BENCHMARK(BM_ScrollToLineEnd)->Unit(benchmark::kMillisecond);

// One scroll step (a row down) in the middle of the long line while wrapping.
void BM_WrappedScrollStep(benchmark::State& state) {
    auto view = makeView();
    view->setDocumentText(&document());
    view->setNoWordWrap(false);
    QImage img(kViewSize, QImage::Format_ARGB32_Premultiplied);
    QScrollBar* v = view->verticalScrollBar();
    v->setValue(v->maximum() / 2);
    for (auto _ : state) {
        v->setValue(v->value() + 1);
        paint(*view, img);
    }
}
BENCHMARK(BM_WrappedScrollStep)->Unit(benchmark::kMillisecond);

// Typing one character in the middle of the long line, then painting.
void BM_TypeInLongLine(benchmark::State& state) {
    DocumentText text;
    text.loadBytes(bytes());
    auto view = makeView();
    view->setDocumentText(&text);
    view->setReadOnly(false);
    view->setCaret({2, kLongLine / 2});
    QImage img(kViewSize, QImage::Format_ARGB32_Premultiplied);
    const QString typed = state.range(0) ? QString::fromUtf8("\xC3\xA9") : QStringLiteral("x");
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
        QApplication::sendEvent(view.get(), &press);
        paint(*view, img);
    }
    state.SetLabel(state.range(0) ? "accented character" : "ASCII character");
}
BENCHMARK(BM_TypeInLongLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// QPlainTextEdit with the same document, wrapping off: setPlainText, then the
// first paint (the time before anything shows).
void BM_QPlainTextEdit_FirstPaint(benchmark::State& state) {
    for (auto _ : state) {
        QPlainTextEdit edit;
        edit.setLineWrapMode(QPlainTextEdit::NoWrap);
        edit.setReadOnly(true);
        edit.resize(kViewSize);
        edit.show();
        QApplication::processEvents();
        QImage img(kViewSize, QImage::Format_ARGB32_Premultiplied);
        QElapsedTimer t;
        t.start();
        edit.setPlainText(QString::fromUtf8(bytes().data(), static_cast<qsizetype>(bytes().size())));
        const double load = double(t.nsecsElapsed()) / 1e6;
        t.restart();
        paint(edit, img);
        state.counters["setPlainText_ms"] = load;
        state.counters["firstPaint_ms"] = double(t.nsecsElapsed()) / 1e6;
    }
}
BENCHMARK(BM_QPlainTextEdit_FirstPaint)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
