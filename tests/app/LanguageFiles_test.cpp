// The language files shipped in local/: complete, and safe from the matching
// rule's surprises (a line answering for another text, the unused last line).
#include "app/Settings.h"
#include "app/Translation.h"
#include "base/Files.h"
#include "base/Lines.h"
#include "checks/Check.h"
#include "checks/CheckTexts.h"
#include "invoice/InvoiceHtml.h"
#include "invoice/PdfCompare.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using namespace kivora;
namespace fs = std::filesystem;

namespace {

const fs::path kProgramDir = fs::path(KIVORA_FIXTURES).parent_path().parent_path();

// Every English text the program passes through Vertaal.
const char* const kTranslatedTexts[] = {
    // menu, tabs, captions, grid titles, check box, expert button, hints
    "&File", "&Open", "&Recent", "&Save", "Save &As", "&Close document", "&Quit", "Configuration", "Settings",
    "Search for &updates", "&About", "Identity", "Invoice", "Text", "Name", "Address", "Country", "VAT Number",
    "Supplier", "Customer", "UBL/PePPol information", "UBL/PEPPOL version", "Created with", "Invoice Number",
    "Date Invoice", "Date Due", "Total Excl. VAT", "Total Incl. VAT", "TaxCategory - ID", "Discount", "Fee",
    "Pre Paid Amount", "Payable Amount", "Payable Rounding Amount", "Total (Excl. VAT)", "Standard high rate",
    "Reverse charge", "Export", "Exempt", "Standard low rate", "Not subject to VAT - 0%", "TVA", "Description",
    "Base Price", "Base #", "No wordwrap", "Expert MODE", "ON", "OFF", "Open PDF in the default PDF viewer",
    "Replace PDF in UBL-document with another PDF", "Remove PDF from UBL-document",
    "Extract and save the PDF as ...", "First page", "Previous page", "Next page", "Last page", "Print",
    // names for screen readers
    "Document text", "Information", "PDF page", "Close the search bar",
    // recent documents, opening
    "not found.", "Open", "File is not regconized as an UBL or PePPoL file, but looks like a PDF.",
    "Do you wish to try to open the PDF instead?", "File is not regconized as an UBL or PePPoL file.",
    "Do you still want to try to open the document?",
    // files refused for reading or saving
    "This is a device or a pipe, not a regular file. Only regular files are opened or saved.",
    "This file is larger than 2 GiB, too large for a document. It is not opened.",
    "This file is read-only and is not replaced. Save the document under another name.",
    // interpretation
    "INVOICE is a CREDIT NOTE", "Na Valid XML UBL/PePPoL for this viewer", "No version information found",
    "NOT AVAILBLE", "NOT AVAILABLE", "Not available", "Not availble", "Not subject to VTA - 0%",
    // PDF pane and editing
    "Something went wrong.", "The document holds no embedded PDF.", "Expert Mode is on.",
    "WARNING: You can damage the internal structure of the UBL/PePPoL-file and make cripple the document.",
    "Make sure that you always have a backup or work on a copy of the original file.",
    "Nor the author, nor the application can be held responsible for data loss.",
    "The document has unsaved changes. Discard them?", "The page is too large to show at this zoom.",
        // the invoice box's heading, and the questions before saving
    "INVOICE", "CREDIT NOTE", "The document is not well-formed XML (line %1: %2). Save anyway?",
    "A file with this name already exists. Replace it?",
    // party boxes and the Edit menu
    "This value could not be written: its place in the document was not found.",
    "This address is made of several parts", "change one part at a time.", "&Edit",
    "The PDF document has no pages.", "The chosen file is not a PDF.",
    // the readable document, printing and exporting
    "No PDF copy in this document: shown as read from its data", "Shown as read from the document's data",
    "Nothing to show: this XML document is not an invoice, a credit note or a VAT declaration.",
    "Laying out the whole document ...", "There is nothing to print.", "This document has no readable form to export.",
    "Export as PDF", "Preparing the document ...", "&Print ...", "&Export as PDF ...", "PDF copy", "From the data", "This document carries no PDF to remove.",
    "No place for an attachment was found in this document", "nothing was changed.",
    "The new PDF could not be written in place of the old one.", "The desktop could not open the PDF file.",
    "This file already exists. Replace it?",
    // the raw-text view's context menu and find bar
    "&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All", "&Find...", "Find:", "Not found",
    // start-up: the temporary and settings folders
    "No private temporary folder could be made:", "No home folder was found: the settings are not read or saved.",
    "The settings folder is not used: it belongs to another user, is a link, or others can write it.",
    // the Checks tab, its report and the verdict in the status strip
    "Checks", "Valid", "valid", "Not checked", "%1 error", "%1 errors", "%1 warning", "%1 warnings", "Error", "Warning",
    "Severity", "Rule", "Term", "Message", "Where", "Line", "Document", "Checking...", "All findings",
    "Errors only", "Warnings only", "Export as PDF", "Export as JSON",
    // the about window's line on the rule sets
    "Checks with the rule sets:",
    // the Checks tab's "PDF copy" section and the verdict's addition
    "Comparing with the PDF copy...", "Every value of the XML was found in the PDF copy.",
    "Values of the XML not found in the PDF copy: %1 of %2.", "found on page %1", "not found in the PDF",
    "PDF copy: %1 value not found", "PDF copy: %1 values not found", "Value in the XML", "In the PDF copy",
};

// Every text of the checks' reports: the rule sets' messages and why a document was not checked.
std::vector<std::string> checkTexts() {
    std::vector<std::string> texts(std::begin(kNotCheckedReasons), std::end(kNotCheckedReasons));
    for (const RuleSet* set : builtRuleSets())
        for (std::string_view m : set->messages()) texts.emplace_back(m);
    return texts;
}

struct LanguageFile {
    std::string code;
    std::vector<std::string> lines;
};

LanguageFile load(const std::string& code) {
    const std::string bytes = readFileBytes(kProgramDir / "local" / ("Kivora." + code));
    LanguageFile f{code, {}};
    for (std::string_view l : splitTextLines(bytes)) f.lines.emplace_back(l);
    return f;
}

class ShippedLanguageFile : public ::testing::TestWithParam<std::string> {};

} // namespace

TEST_P(ShippedLanguageFile, NamesItsCodeAndLeavesNoTranslationOnTheLastLine) {
    const LanguageFile f = load(GetParam());
    ASSERT_GE(f.lines.size(), 3u);
    EXPECT_EQ(f.lines.front().substr(0, 5), f.code + " - ");
    EXPECT_GT(f.lines.front().size(), 5u);
    EXPECT_EQ(f.lines.back().find(';'), std::string::npos) << "the last line is never read";
    for (std::size_t i = 1; i + 1 < f.lines.size(); ++i) {
        EXPECT_NE(f.lines[i].find(';'), std::string::npos) << f.lines[i];
        EXPECT_FALSE(lineAnswer(f.lines[i]).empty()) << f.lines[i];
    }
}

TEST_P(ShippedLanguageFile, EveryTranslatedTextIsAnsweredByItsOwnLineOnly) {
    const LanguageFile f = load(GetParam());
    std::set<std::string> keys;
    for (std::size_t i = 1; i + 1 < f.lines.size(); ++i) {
        const std::string key = f.lines[i].substr(0, f.lines[i].find(';'));
        EXPECT_TRUE(keys.insert(key).second) << "twice: " << key;
        // No other line answers for the key, so neither file order nor the
        // cache can ever give another line's translation.
        for (std::size_t j = 1; j + 1 < f.lines.size(); ++j)
            if (j != i) {
                EXPECT_FALSE(lineAnswers(f.lines[j], key)) << f.lines[j] << " answers " << key;
            }
    }
    std::set<std::string> asked(std::begin(kTranslatedTexts), std::end(kTranslatedTexts));
    const std::vector<std::string> checks = checkTexts();
    asked.insert(checks.begin(), checks.end());
    // The readable invoice's labels (some, like "Invoice", are also the window's).
    for (std::string_view text : readableHtmlTexts()) asked.emplace(text);
    // The PDF comparison's term names and reasons.
    for (std::string_view text : pdfCompareTexts()) asked.emplace(text);
    for (const std::string& text : asked) EXPECT_EQ(keys.count(text), 1u) << f.code << " lacks " << text;
    EXPECT_EQ(keys.size(), asked.size()) << "a line the program never asks for";

    // Through Vertaal, in an order that fills and turns the cache several times.
    Translator translator;
    std::string language = f.code;
    for (int round = 0; round < 3; ++round)
        for (std::size_t i = 1; i + 1 < f.lines.size(); ++i) {
            const std::string key = f.lines[i].substr(0, f.lines[i].find(';'));
            EXPECT_EQ(translator.translate(kProgramDir.string() + "/", language, key), lineAnswer(f.lines[i]));
        }
    EXPECT_EQ(language, f.code);
}

TEST(ShippedLanguageFiles, AreListedInTheSettingsWindow) {
    std::vector<std::string> errors;
    const auto choices = languageChoices(kProgramDir.string() + "/", errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(choices, (std::vector<std::string>{"DE - Deutsch", "EN - English", "FR - Français", "NL - Nederlands"}));
}

INSTANTIATE_TEST_SUITE_P(Local, ShippedLanguageFile, ::testing::Values("NL", "FR", "DE"));
