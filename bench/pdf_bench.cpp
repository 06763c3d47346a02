// The embedded PDF: taking a large attachment from the parsed document beside
// the former way (file read again, line scan, decode, temporary file), opening
// it in MuPDF from memory and from a file, and rendering
// a typical invoice page at "55" and "100" beside MuPDF's own per-page time
// (`mutool draw`, package mupdf-tools) for the same page and pixel size.
//
// KIVORA_BENCH_PDF=file.pdf renders that file's first page instead of the
// generated invoice page.

#include "base/Files.h"
#include "documents/XmlTree.h"
#include "pdf/ExtractPDF.h"
#include "pdf/PDFDoc.h"
#include "pdf/PdfTiles.h"

#include "LineScanExtract.h"

#include "../tests/pdf/MakePdf.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <vector>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace kivora;
namespace fs = std::filesystem;

namespace {

fs::path workDir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("kivora-pdf-bench-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// An invoice whose attachment is about 15 MB of Base64, wrapped at 76
// characters on indented lines (wrapped) or all on the start tag's line.
const std::string& largeInvoice(bool wrapped = true) {
    static const std::string pdf = [] {
        std::string pdf = testpdf::makePdf({{612, 792, testpdf::invoiceContent()}});
        const std::size_t target = 15u * 1024 * 1024 / 4 * 3;  // decoded size for 15 MB of Base64
        std::string filler;
        std::uint32_t x = 12345;
        while (pdf.size() + filler.size() < target) {
            x = x * 1664525u + 1013904223u;
            filler += static_cast<char>(x >> 24);
        }
        // Filler after %%EOF, then the trailer's last lines again, so that a
        // reader still finds the cross-reference table without repairing.
        const std::size_t at = pdf.rfind("startxref");
        const std::string tail = pdf.substr(at);
        pdf += "\n%" + filler + "\n" + tail;  // still the same PDF, now 11 MB
        return pdf;
    }();
    static const std::string wrappedXml = testpdf::invoiceWithPdf(pdf, 76);
    static const std::string oneLineXml = testpdf::invoiceWithPdf(pdf, 0);
    return wrapped ? wrappedXml : oneLineXml;
}

void setCounters(benchmark::State& state, std::size_t documentBytes, std::size_t pdfBytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * documentBytes));
    state.counters["document_MB"] = static_cast<double>(documentBytes) / (1024 * 1024);
    state.counters["pdf_MB"] = static_cast<double>(pdfBytes) / (1024 * 1024);
}

// The former way, as the preview took the PDF on every open: the document
// file read again from disk, scanned line by line, decoded into a zero-filled
// block and written to the temporary PDF that MuPDF then read.
void BM_ExtractOldPath15MB(benchmark::State& state) {
    const std::string& xml = largeInvoice(state.range(0) != 0);
    const std::string source = (workDir() / "large-old.xml").string();
    const std::string target = (workDir() / "large-old.pdf").string();
    { std::ofstream(source, std::ios::binary) << xml; }
    std::size_t decoded = 0;
    for (auto _ : state) {
        const std::optional<std::string> pdf = linescan::extractPdfBytes(readFileBytes(source));
        writeFileAtomically(target, *pdf);
        decoded = pdf->size();
    }
    setCounters(state, xml.size(), decoded);
}
BENCHMARK(BM_ExtractOldPath15MB)->ArgName("wrapped")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Now: the attachment found in the tree the open has parsed anyway and
// decoded from its text into the bytes MuPDF reads; nothing is written.
void BM_ExtractFromTree15MB(benchmark::State& state) {
    const std::string& xml = largeInvoice(state.range(0) != 0);
    const XmlTree tree = XmlTree::parse(xml);
    std::size_t decoded = 0;
    for (auto _ : state) {
        std::optional<std::string> bytes = embeddedPdfBytes(tree);
        auto pdf = std::make_shared<const std::string>(std::move(*bytes));
        decoded = pdf->size();
        benchmark::DoNotOptimize(pdf);
    }
    setCounters(state, xml.size(), decoded);
}
BENCHMARK(BM_ExtractFromTree15MB)->ArgName("wrapped")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// MuPDF opening the 11 MB PDF and counting its pages: from the temporary file
// (0) as before, or from the bytes in memory (1) as now.
void BM_OpenLargePdf(benchmark::State& state) {
    const XmlTree tree = XmlTree::parse(largeInvoice());
    const auto bytes = std::make_shared<const std::string>(*embeddedPdfBytes(tree));
    const std::string path = (workDir() / "large-open.pdf").string();
    if (state.range(0) == 0) writeFileAtomically(path, *bytes);
    for (auto _ : state) {
        TPDFDoc doc;
        if (state.range(0) == 0) doc.OpenFile(path);
        else doc.OpenMemory(bytes, path);
        benchmark::DoNotOptimize(doc.PageCount());
    }
}
BENCHMARK(BM_OpenLargePdf)->ArgName("memory")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

std::string benchPdf() {
    if (const char* given = std::getenv("KIVORA_BENCH_PDF")) return given;
    const std::string path = (workDir() / "invoice.pdf").string();
    std::ofstream(path, std::ios::binary) << testpdf::makePdf({{612, 792, testpdf::invoiceContent()}});
    return path;
}

// Runs a program without a shell and returns what it wrote to stderr and stdout.
std::string runCapture(std::vector<std::string> args) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    if (rc == 0) ::waitpid(pid, nullptr, 0);
    return out;
}

// MuPDF's own time per page (ms) for page 1 drawn `repeats` times at W x H;
// the first, cold drawing is left out. Negative when mutool is missing.
// mutool picks its output format from the file name, and "/dev/null" has
// none, so it encodes a PNG of every page unless a format is given: "pam"
// writes the raw pixels, which is what the preview keeps.
double mutoolMsPerPage(const std::string& pdf, int W, int H, int repeats, const char* format) {
    std::string pages = "1";
    for (int k = 1; k < repeats; ++k) pages += ",1";
    std::vector<std::string> args{"mutool", "draw", "-s", "t"};
    if (format) args.insert(args.end(), {"-F", format});
    args.insert(args.end(), {"-o", "/dev/null", "-w", std::to_string(W), "-h", std::to_string(H), pdf, pages});
    const std::string out = runCapture(args);
    static const std::regex line(R"(page \S+ 1 (\d+)ms)");
    std::vector<double> times;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
        times.push_back(std::stod((*it)[1].str()));
    if (times.size() < 2) return -1;
    double sum = 0;
    for (std::size_t k = 1; k < times.size(); ++k) sum += times[k];
    return sum / static_cast<double>(times.size() - 1);
}

// Page 1 at a zoom of the list, as a page change draws it: load the page,
// the surface's white background, then DrawPage into the bitmap.
void BM_RenderPage(benchmark::State& state) {
    const double zoom = static_cast<double>(state.range(0)) / 100.0;
    const std::string pdf = benchPdf();
    TPDFDoc doc;
    doc.OpenFile(pdf);
    doc.LoadPage(0);
    const SurfaceSize size = doc.surfaceSize(zoom);
    QImage bitmap(size.width, size.height, QImage::Format_ARGB32_Premultiplied);
    const PdfBitmap target{bitmap.bits(), bitmap.width(), bitmap.height(), static_cast<int>(bitmap.bytesPerLine())};
    doc.LoadPage(0);
    bitmap.fill(Qt::white);
    doc.DrawPage(target);  // warm: fonts and resources in MuPDF's store, as for mutool's later pages

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        doc.LoadPage(0);
        bitmap.fill(Qt::white);
        doc.DrawPage(target);
        benchmark::ClobberMemory();
    }
    const double oursMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
                          static_cast<double>(state.iterations());
    const int repeats = 201;
    const double mutoolMs = mutoolMsPerPage(pdf, size.width, size.height, repeats, "pam");
    const double mutoolPngMs = mutoolMsPerPage(pdf, size.width, size.height, repeats, nullptr);
    state.counters["W"] = size.width;
    state.counters["H"] = size.height;
    state.counters["ours_ms"] = oursMs;
    state.counters["mutool_ms"] = mutoolMs;          // -F pam: drawing only
    state.counters["mutool_png_ms"] = mutoolPngMs;  // the plain "-o /dev/null" command: drawing and PNG encoding
    if (mutoolMs > 0) state.counters["ours_vs_mutool"] = oursMs / mutoolMs;
}
BENCHMARK(BM_RenderPage)->Arg(55)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// What a new picture costs at "100" and "400": the whole page into one bitmap
// as before (mode 0), or only the 256-pixel tiles that meet a 425 x 550 view
// at the page's top left, as the first paint draws them (mode 1), or those
// and the margin around them that is drawn ahead (mode 2). Each iteration
// loads the page again, so the tiles pay for recording the display list.
void BM_RenderVisible(benchmark::State& state) {
    const double zoom = static_cast<double>(state.range(0)) / 100.0;
    const int mode = static_cast<int>(state.range(1));
    const std::string pdf = benchPdf();
    TPDFDoc doc;
    doc.OpenFile(pdf);
    doc.LoadPage(0);
    const SurfaceSize size = doc.surfaceSize(zoom);
    const PixelRect view{0, 0, std::min(425, size.width), std::min(550, size.height)};
    std::vector<PageTile> tiles = tilesToDraw(size.width, size.height, view, mode == 2 ? kTileMargin : 0);
    if (mode == 1) std::erase_if(tiles, [](const PageTile& t) { return !t.visible; });
    QImage whole;
    if (mode == 0) whole = QImage(size.width, size.height, QImage::Format_ARGB32_Premultiplied);
    QImage tile(kTileSide, kTileSide, QImage::Format_ARGB32_Premultiplied);
    const auto draw = [&] {
        doc.LoadPage(0);
        if (mode == 0) {
            whole.fill(Qt::white);
            doc.DrawPage({whole.bits(), whole.width(), whole.height(), static_cast<int>(whole.bytesPerLine())});
            return;
        }
        for (const PageTile& t : tiles) {
            QImage part(tile.bits(), t.area.width, t.area.height, t.area.width * 4, QImage::Format_ARGB32_Premultiplied);
            part.fill(Qt::white);
            doc.DrawRegion({part.bits(), t.area.width, t.area.height, t.area.width * 4}, size, t.area.x, t.area.y);
        }
    };
    draw();  // warm, as in BM_RenderPage
    for (auto _ : state) {
        draw();
        benchmark::ClobberMemory();
    }
    state.counters["W"] = size.width;
    state.counters["H"] = size.height;
    state.counters["tiles"] = static_cast<double>(tiles.size());
    state.counters["pixels_M"] =
        mode == 0 ? static_cast<double>(size.width) * size.height / 1e6
                  : [&] {
                        double n = 0;
                        for (const PageTile& t : tiles) n += static_cast<double>(t.area.width) * t.area.height;
                        return n / 1e6;
                    }();
}
BENCHMARK(BM_RenderVisible)
    ->ArgNames({"zoom", "mode"})
    ->ArgsProduct({{100, 400}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(workDir(), ec);
    return 0;
}
