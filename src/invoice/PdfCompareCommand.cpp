/*
 * Runs the command that compares an invoice with its PDF copy. runComparePdfCommand reads the
 * arguments, compareFile parses the file and takes out the embedded PDF, and one of two writers
 * turns the resulting PdfComparison into text or JSON. The exit code is 0 when no value is
 * missing, 1 when one is or when nothing could be compared, and 2 for wrong arguments or a file
 * that cannot be read.
 */
#include "invoice/PdfCompareCommand.h"

#include "base/Files.h"
#include "base/JsonStream.h"
#include "documents/XmlTree.h"
#include "pdf/ExtractPDF.h"

#include <cstdio>
#include <ostream>

namespace kivora {

namespace {

const char* const kUsage = "Usage: kivora --compare-pdf FILE [--format text|json]\n";

std::string pointText(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
    return text;
}

} // namespace

// The result holds its own strings and boxes, so it stays good after the tree, the invoice and the
// PDF bytes made here are gone. Failures of reading and parsing are not caught here.
PdfComparison compareFile(const std::string& path) {
    const std::string bytes = readFileBytes(path);
    const XmlTree tree = XmlTree::parse(bytes);
    const Invoice invoice = readInvoice(tree);
    if (!invoice.isUbl()) return notComparable(invoice, kCompareNotInvoice);
    const std::optional<std::string> pdf = embeddedPdfBytes(tree);
    return comparePdf(invoice, pdf ? &*pdf : nullptr);
}

std::string comparisonJson(const std::string& file, const PdfComparison& c) {
    std::string out;
    JsonStream w(JsonStream::Layout::Compact, JsonStream::toString(out));
    w.beginObject();
    w.key(std::string_view("file"));
    w.string(std::string_view(file));
    w.key(std::string_view("notComparable"));
    w.boolean(!c.comparable);
    if (!c.comparable) {
        w.key(std::string_view("reason"));
        w.string(std::string_view(c.detail.empty() ? c.reason : c.reason + " (" + c.detail + ")"));
    }
    w.key(std::string_view("terms"));
    w.beginArray();
    for (const ComparedTerm& t : c.terms) {
        const bool found = t.status == TermStatus::Found;
        w.beginObject();
        w.key(std::string_view("id"));
        w.string(std::string_view(t.id));
        w.key(std::string_view("value"));
        w.string(std::string_view(t.value));
        w.key(std::string_view("status"));
        w.string(std::string_view(found ? "found" : "notFound"));
        // page and rect are written only for a found term; page counts from 1 here, from 0 in
        // ComparedTerm.
        if (found) {
            w.key(std::string_view("page"));
            w.integer(t.page + 1);
            w.key(std::string_view("rect"));
            w.beginArray();
            for (float v : {t.box.x0, t.box.y0, t.box.x1, t.box.y1}) w.numberText(pointText(v));
            w.endArray();
        }
        w.endObject();
    }
    w.endArray();
    w.endObject();
    w.finish();
    out += "\n";
    return out;
}

std::string comparisonText(const std::string& file, const PdfComparison& c) {
    std::string out = file + ": ";
    // Unlike the JSON, the text leaves out the terms when nothing was compared.
    if (!c.comparable) {
        out += "not comparable: " + c.reason;
        if (!c.detail.empty()) out += " (" + c.detail + ")";
        return out + "\n";
    }
    const std::size_t missing = c.notFound();
    out += missing == 0 ? "every value found in the PDF copy"
                        : std::to_string(missing) + (missing == 1 ? " value" : " values") + " not found in the PDF";
    out += "\n";
    for (const ComparedTerm& t : c.terms) {
        out += "  " + t.id + " " + t.name + " \"" + t.value + "\": ";
        out += t.status == TermStatus::Found ? "found on page " + std::to_string(t.page + 1) : "not found in the PDF";
        out += "\n";
    }
    return out;
}

// comparable must be asked too: a document that is not UBL has no terms, so its notFound() is 0
// although nothing was compared.
int comparisonExitCode(const PdfComparison& c) { return c.comparable && c.notFound() == 0 ? 0 : 1; }

int runComparePdfCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> files;
    bool json = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--format") {
            if (i + 1 >= args.size() || (args[i + 1] != "text" && args[i + 1] != "json")) {
                err << "kivora: --format takes text or json\n" << kUsage;
                return 2;
            }
            // ++i steps over the value, so that it is not taken for a file; a repeated --format
            // overrides the earlier one.
            json = args[++i] == "json";
        } else {
            files.push_back(args[i]);
        }
    }
    // An unknown option has landed in files as well: alone it is caught by its leading --, beside
    // a FILE by the count.
    if (files.size() != 1 || files[0].starts_with("--")) {
        err << "kivora: --compare-pdf needs one FILE\n" << kUsage;
        return 2;
    }
    PdfComparison comparison;
    // Nothing has gone to out yet, so after a failure it holds no half-written result.
    try {
        comparison = compareFile(files[0]);
    } catch (const std::exception& e) {
        err << "kivora: cannot read " << files[0] << ": " << e.what() << "\n";
        return 2;
    }
    out << (json ? comparisonJson(files[0], comparison) : comparisonText(files[0], comparison));
    out.flush();
    return comparisonExitCode(comparison);
}

} // namespace kivora
