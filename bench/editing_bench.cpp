// Editing and saving with a 50 MB PDF: the replace command in the window
// (read, MuPDF check, Base64, block swap, view refresh, preview), its text
// part alone, a party edit in a document whose attachment line is 67 MB long,
// and saving that document.

#include "app/ui/Hoofd.h"
#include "editing/AttachmentBlock.h"
#include "editing/PartyEdit.h"
#include "editing/SaveDocument.h"

#include "../tests/pdf/MakePdf.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QToolButton>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>
#include <unistd.h>

using namespace kivora;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kPdfBytes = 50u << 20;

fs::path workDir() {
    // The process id keeps simultaneous runs apart. The folder is made on first use and removed at
    // the end of main.
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("kivora-editing-bench-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// A one-page PDF that also holds an unused 50 MB stream of random bytes.
const std::string& bigPdf() {
    static const std::string pdf = [] {
        std::string blob(kPdfBytes, '\0');
        // The fixed seed makes the file identical in every run. Eight bytes are filled at a time,
        // and 52 428 800 is a multiple of eight, so no zero bytes are left at the end.
        std::mt19937_64 random(7);
        for (std::size_t i = 0; i + 8 <= blob.size(); i += 8) {
            const auto v = random();
            std::memcpy(blob.data() + i, &v, 8);
        }
        const std::string content = testpdf::topBand(612, 792, "Large");
        // The position in this array is the object number, counted from 1, and the references are
        // written out by hand: 2 is the page list, 3 the font, 4 the page, 5 its content. An
        // object inserted in between would shift them all. Number 6, the random stream, is
        // referred to by none.
        const std::string objects[] = {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
            "/Contents 5 0 R >>",
            "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
            "<< /Length " + std::to_string(blob.size()) + " >>\nstream\n" + blob + "\nendstream",
        };
        std::string out = "%PDF-1.4\n";
        std::vector<std::size_t> offsets;
        for (const std::string& o : objects) {
            // The offset is taken before the object is appended, and after the push the size of
            // the list is the object's number. The first object starts at 9, right after the nine
            // bytes of the header line.
            offsets.push_back(out.size());
            out += std::to_string(offsets.size()) + " 0 obj\n" + o + "\nendobj\n";
        }
        const std::size_t xref = out.size();
        // The count is one more than the objects written, because the table begins with the free
        // entry for object 0: six objects give "0 7".
        out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
        for (std::size_t off : offsets) {
            char entry[32];
            // A cross-reference entry must be exactly 20 bytes, including the space before the
            // line feed: the first one reads 0000000009 00000 n.
            std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", off);
            out += entry;
        }
        out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
               std::to_string(xref) + "\n%%EOF\n";
        return out;
    }();
    return pdf;
}

const std::string& bigPdfPath() {
    static const std::string path = [] {
        const fs::path p = workDir() / "big.pdf";
        std::ofstream(p, std::ios::binary) << bigPdf();
        return p.string();
    }();
    return path;
}

// A document: a bare attachment block holding the given PDF, two parties, 2000 invoice lines.
std::string document(const std::string& pdf) {
    // Base64 turns three bytes into four characters, so the 52 428 800 bytes of bigPdf() become
    // about 69.9 million characters, the 67 MB (in units of 2^20) in the benchmark names.
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Invoice xmlns:cac=\"c\" xmlns:cbc=\"b\">\n"
                    "  <cac:AdditionalDocumentReference>\n    <cbc:ID>invoice.pdf</cbc:ID>\n    <cac:Attachment>\n"
                    "      <cbc:EmbeddedDocumentBinaryObject mimeCode=\"application/pdf\">" + encodeBase64(pdf) +
                    "</cbc:EmbeddedDocumentBinaryObject>\n    </cac:Attachment>\n  </cac:AdditionalDocumentReference>\n";
    for (const char* party : {"AccountingSupplierParty", "AccountingCustomerParty"}) {
        x += std::string("  <cac:") + party + ">\n    <cac:Party>\n      <cac:PartyName>\n        <cbc:Name>Name</cbc:Name>\n"
             "      </cac:PartyName>\n      <cac:PartyTaxScheme>\n        <cbc:CompanyID>BE0123456789</cbc:CompanyID>\n"
             "      </cac:PartyTaxScheme>\n      <cac:PartyLegalEntity>\n        <cbc:RegistrationName>Name</cbc:RegistrationName>\n"
             "        <cbc:CompanyID>0123456789</cbc:CompanyID>\n      </cac:PartyLegalEntity>\n    </cac:Party>\n"
             "  </cac:" + party + ">\n";
    }
    for (int k = 0; k < 2000; ++k)
        x += "  <cac:InvoiceLine><cbc:ID>" + std::to_string(k) + "</cbc:ID><cbc:InvoicedQuantity>1</cbc:InvoicedQuantity></cac:InvoiceLine>\n";
    return x + "</Invoice>\n";
}

void BM_ReplaceBlockText50MB(benchmark::State& state) {
    DocumentText base;
    base.loadBytes(document(testpdf::makePdf(1)));
    // Called for its side effect: the PDF is built here, not inside the first timed pass.
    bigPdf();
    for (auto _ : state) {
        state.PauseTiming();
        // Every pass starts from a copy of the document with the small PDF; without it, later
        // passes would replace a 50 MB attachment instead. The copy is made with the clock
        // stopped.
        DocumentText text = base;
        state.ResumeTiming();
        replaceShownPdf(text, "big.pdf", bigPdf());
        benchmark::DoNotOptimize(text.count());
    }
    // Throughput counts the bytes of the PDF itself, not of its longer Base64 text.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bigPdf().size()));
}
BENCHMARK(BM_ReplaceBlockText50MB)->Unit(benchmark::kMillisecond);

void BM_ReplacePdfInWindow50MB(benchmark::State& state) {
    const fs::path doc = workDir() / "small.xml";
    std::ofstream(doc, std::ios::binary) << document(testpdf::makePdf(1));
    auto p = std::make_unique<ScriptedPrompts>();
    // Kept because the form receives the unique_ptr; the loop needs it to queue answers and the
    // end to read errors.
    ScriptedPrompts* prompts = p.get();
    TForm1Options o;
    o.persistSettings = false;
    TForm1 form(std::move(p), o);
    form.show();
    QApplication::processEvents();
    // Builds the PDF and writes it to disk ahead of the loop.
    bigPdfPath();
    for (auto _ : state) {
        state.PauseTiming();
        // Reopening the small document undoes the previous replacement, and one path is queued for
        // the one file that the click asks for. Both happen off the clock.
        form.openDocument(doc.string());
        prompts->openFiles.push_back(bigPdfPath());
        state.ResumeTiming();
        form.SB_ReplacePDF()->click();
        // Inside the timing, so that events posted by the click count towards the result.
        QApplication::processEvents();
    }
    // Checked once after the loop, so an error in any pass marks the whole run as failed.
    if (!prompts->errors.empty()) state.SkipWithError(prompts->errors.front().c_str());
    form.close();  // the unsaved-changes question is answered Yes
}
// A fixed five passes, since each also costs an untimed reopening that the library's own choice of
// count would not take into account.
BENCHMARK(BM_ReplacePdfInWindow50MB)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PartyEditBesideA67MBLine(benchmark::State& state) {
    DocumentText text;
    text.loadBytes(document(bigPdf()));
    // The text is not reloaded between passes, so only the first one meets the document as it was
    // loaded.
    for (auto _ : state) benchmark::DoNotOptimize(editPartyBox(text, 10, std::string_view(), "NL123456789B01"));
}
BENCHMARK(BM_PartyEditBesideA67MBLine)->Unit(benchmark::kMicrosecond);

void BM_SaveDocument67MB(benchmark::State& state) {
    DocumentText text;
    text.loadBytes(document(bigPdf()));
    const fs::path target = workDir() / "saved.xml";
    // Each pass saves the unchanged text to the same path, so from the second pass on the target
    // already exists. Its size, read after the loop, holds for all passes.
    for (auto _ : state) saveDocumentText(text, target);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(target)));
}
BENCHMARK(BM_SaveDocument67MB)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Must follow the benchmarks, which read and write files in this folder.
    fs::remove_all(workDir());
    return 0;
}
