#pragma once
// Does the PDF copy say what the XML says? A handful of an invoice's key
// values (number, dates, parties, references, payment account, totals) are
// looked up in the text layer of its embedded PDF, each in the forms people
// print it in, and each is reported found (with its page and place) or not
// found. Nothing here judges why a value is missing: a PDF may simply lay it
// out in a way its text layer does not keep.
//
// Amounts are compared as numbers, never as text: every number written in the
// PDF (1234.50, 1,234.50, 1.234,50, 1 234,50, 1'234.50) is read as a token
// with its own boundaries and compared exactly (Decimal), so 12.50 is never
// found inside 112.50.

#include "invoice/Decimal.h"
#include "invoice/Invoice.h"
#include "pdf/PdfText.h"

#include <atomic>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kivora {

enum class TermStatus { Found, NotFound };

struct ComparedTerm {
    std::string id;       // "BT-84"
    std::string name;     // English label, translated when shown
    std::string value;    // as the XML writes it
    TermStatus status = TermStatus::NotFound;
    int page = -1;        // zero-based, when found
    PdfBox box;           // where on that page, in page coordinates
    PdfBox pageBounds;    // that page's own bounds (for scaling the box)
};

struct PdfComparison {
    // False when there is nothing to compare with: no PDF copy, one that cannot
    // be read, or one without a text layer (a scanned page). Every term is then
    // NotFound and reason (English, translated when shown) says why.
    bool comparable = false;
    std::string reason;
    std::string detail;  // the library's message, for a PDF that cannot be read
    std::vector<ComparedTerm> terms;
    std::size_t notFound() const;
};

// Why a comparison was not made; the English texts, translated when shown.
extern const char* const kCompareNotInvoice;
extern const char* const kCompareNoPdf;
extern const char* const kCompareUnreadable;
extern const char* const kCompareNoText;
// Every English text this comparison may show (term names and reasons).
std::span<const std::string_view> pdfCompareTexts();

// A place in PdfText::text(): characters [begin, end).
struct TextHit {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The look-ups on one PDF's text. The number tokens are read once, when it is made.
class PdfTextSearch {
public:
    explicit PdfTextSearch(const PdfText& text);

    // The text (UTF-8, normalised as the PDF's text is) as whole words: not
    // inside a longer word or number.
    std::optional<TextHit> findWords(std::string_view utf8) const;
    // The text with every character of `ignored` (and white space) left out on
    // both sides, starting and ending at word boundaries of the PDF's text:
    // "BE68539007547034" is found as "BE68 5390 0754 7034".
    std::optional<TextHit> findCompact(std::string_view utf8, std::u32string_view ignored) const;
    // A number token of this value; unsignedToo also takes a token of the
    // opposite sign or of none (a credit note's amounts printed as positive).
    std::optional<TextHit> findAmount(const Decimal& value, bool unsignedToo) const;
    // An ISO date (YYYY-MM-DD) in any of dateForms' forms, as whole words.
    std::optional<TextHit> findDate(std::string_view isoDate) const;

    // A number token: a run the PDF's text holds as one number in some
    // grouping and decimal convention. One place may give several (1.234 is
    // 1234 and 1.234).
    struct Token {
        TextHit at;
        Decimal value;  // signed
    };
    const std::vector<Token>& tokens() const { return tokens_; }

private:
    std::optional<TextHit> findNormalised(const std::u32string& needle) const;
    const PdfText& text_;
    std::vector<Token> tokens_;
};

// The written forms of an ISO date that are looked for (normalised: case
// folded): 01/12/2026, 1.12.2026, 01-12-2026, 12/01/2026, 2026-12-01,
// 1 december 2026, 1 décembre 2026, 1. dezember 2026, december 1, 2026, ...
// Empty for a text that is not a valid ISO date.
std::vector<std::string> dateForms(std::string_view isoDate);

// The terms the invoice has, compared with the PDF's text.
PdfComparison comparePdfText(const Invoice& invoice, const PdfText& text);

// The whole comparison from the PDF's bytes (null: the document has none).
// Runs on any thread (readPdfText makes its own library context). Throws
// PdfTextCancelled when cancel became true.
PdfComparison comparePdf(const Invoice& invoice, const std::string* pdfBytes,
                         const std::atomic<bool>* cancel = nullptr);

// The terms the invoice has, every one NotFound, and why none was compared.
PdfComparison notComparable(const Invoice& invoice, std::string reason, std::string detail = {});

} // namespace kivora
