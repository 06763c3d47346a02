/*
 * Looks up an invoice's key values in the text layer of its PDF copy and reports each as found,
 * with page and box, or not found. comparePdf turns away what cannot be compared, reads the PDF's
 * text and hands it to comparePdfText, which takes the terms from termsOf and picks a look-up of
 * PdfTextSearch by each term's Kind. Text look-ups also test the characters around a match, so
 * that part of a longer word or number does not count. Terms point into the invoice and the search
 * refers to the PdfText, so both must outlive the look-ups.
 */
#include "invoice/PdfCompare.h"

#include "base/Utf8.h"
#include "invoice/InvoiceHtml.h"  // belgianStructuredReference

#include <algorithm>
#include <array>

namespace kivora {

const char* const kCompareNotInvoice = "Only a UBL invoice or credit note can be compared with its PDF copy.";
const char* const kCompareNoPdf = "The document has no PDF copy to compare with.";
const char* const kCompareUnreadable = "The PDF copy could not be read.";
const char* const kCompareNoText =
    "The PDF copy has no text layer (it may be a scanned image): its values cannot be compared.";

namespace {

constexpr const char* kSellerVat = "Seller's VAT number";

// A label used in termsOf has to be listed here as well, or pdfCompareTexts leaves it out.
const std::string_view kTexts[] = {
    "Invoice Number", "Issue date", "Due date", "Seller", kSellerVat, "Buyer", "Buyer reference", "Order reference",
    "IBAN", "Payment reference", "Total without VAT", "Total VAT", "Total with VAT", "Amount due",
    kCompareNotInvoice, kCompareNoPdf, kCompareUnreadable, kCompareNoText,
};

enum class Kind { Words, Date, Amount, Account, VatId, PaymentReference };

// Borrows from the invoice, so a list of these is good only while the invoice lives. For
// Kind::Amount, value and amount point to the same object; for the other kinds amount is null, so
// it may be followed only in the Amount case.
struct TermToFind {
    const char* id;
    const char* name;
    Kind kind;
    const Value* value;
    const Amount* amount = nullptr;
};

// A term that is present but empty counts as absent: there is nothing to look for, and it would be
// listed as not found.
bool has(const Value& v) { return v.present() && !v.text.empty(); }

// The terms the invoice has, in the order they are listed.
std::vector<TermToFind> termsOf(const Invoice& inv) {
    std::vector<TermToFind> terms;
    if (!inv.isUbl()) return terms;
    auto add = [&](const char* id, const char* name, Kind kind, const Value& v) {
        if (has(v)) terms.push_back({id, name, kind, &v});
    };
    auto amount = [&](const char* id, const char* name, const Amount& a) {
        if (has(a)) terms.push_back({id, name, Kind::Amount, &a, &a});
    };
    add("BT-1", "Invoice Number", Kind::Words, inv.number);
    add("BT-2", "Issue date", Kind::Date, inv.issueDate);
    add("BT-9", "Due date", Kind::Date, inv.dueDate);
    add("BT-27", "Seller", Kind::Words, inv.seller.name);
    add("BT-31", kSellerVat, Kind::VatId, inv.seller.vatId);
    add("BT-44", "Buyer", Kind::Words, inv.buyer.name);
    add("BT-10", "Buyer reference", Kind::Words, inv.buyerReference);
    add("BT-13", "Order reference", Kind::Words, inv.purchaseOrderReference);
    // The first payment account and the first payment reference the document gives.
    const Value* account = nullptr;
    const Value* reference = nullptr;
    // Account and reference are chosen separately, so they may come from different payment
    // instructions. Empty ones are passed over: with the accounts "" and "BE68539007547034" the
    // second is taken.
    for (const PaymentInstructions& p : inv.payments) {
        for (const CreditTransfer& t : p.transfers)
            if (!account && has(t.account)) account = &t.account;
        if (!reference && has(p.remittanceInformation)) reference = &p.remittanceInformation;
    }
    if (account) add("BT-84", "IBAN", Kind::Account, *account);
    if (reference) add("BT-83", "Payment reference", Kind::PaymentReference, *reference);
    amount("BT-109", "Total without VAT", inv.totals.withoutVat);
    amount("BT-110", "Total VAT", inv.totals.vatTotal);
    amount("BT-112", "Total with VAT", inv.totals.withVat);
    amount("BT-115", "Amount due", inv.totals.payable);
    return terms;
}

bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
// A space is not a separator here, because it may just as well stand between two numbers. "2
// 100,00" therefore gives the tokens 2, 2100.00 and 100.00, while "2.100,00" gives only 2100.00.
bool isSeparator(char32_t c) { return c == U'.' || c == U',' || c == U'\''; }
bool isCurrencySign(char32_t c) { return c == U'€' || c == U'$' || c == U'£' || c == U'¥'; }

// UTF-8 as the PDF's text is normalised: folded, spaces collapsed, trimmed.
std::u32string normalised(std::string_view utf8) {
    std::u32string out;
    // A space is only remembered, and written once another character follows. Leading spaces are
    // dropped because out is still empty, trailing ones because nothing follows, and a run becomes
    // one.
    bool space = false;
    for (std::size_t i = 0; i < utf8.size();) {
        // decodeUtf8 moves i past the character it reads; the loop has no step of its own.
        const char32_t c = normaliseChar(decodeUtf8(utf8, i));
        if (c == 0) continue;
        if (c == U' ') {
            space = !out.empty();
            continue;
        }
        if (space) out.push_back(U' ');
        space = false;
        out.push_back(c);
    }
    return out;
}

// The decimal digits of an ASCII number text: "1234.50".
std::optional<Decimal> decimalOf(const std::u32string& text, std::size_t from, std::size_t to, char32_t groupMark,
                                 char32_t decimalMark) {
    std::string ascii;
    for (std::size_t k = from; k < to; ++k) {
        const char32_t c = text[k];
        if (isDigit(c)) ascii.push_back(static_cast<char>(c));
        else if (c == decimalMark) ascii.push_back('.');
        else if (c != groupMark) return std::nullopt;
    }
    if (ascii.size() > 40) return std::nullopt;
    return Decimal::parse(ascii);
}

// A number may end at e: not followed by another digit, nor by a separator
// and a digit (that would make it part of a longer number).
bool endsNumber(const std::u32string& t, std::size_t e) {
    if (e >= t.size()) return true;
    if (isDigit(t[e])) return false;
    // With "1,234" and a decimal point as the mark, plainEnd stops after the 1 and is refused
    // here, because a comma and a digit follow. A full stop that ends a sentence has no digit
    // after it and is accepted.
    if (isSeparator(t[e]) && e + 1 < t.size() && isDigit(t[e + 1])) return false;
    // A percentage is a rate, never an amount.
    if (t[e] == U'%' || (t[e] == U' ' && e + 1 < t.size() && t[e + 1] == U'%')) return false;
    return true;
}

// Plain digits with an optional decimal part after decimalMark: the end, or 0.
std::size_t plainEnd(const std::u32string& t, std::size_t i, char32_t decimalMark) {
    // Zero can stand for failure because the run starts with a digit at i, so a real end is at
    // least i + 1.
    std::size_t j = i;
    while (j < t.size() && isDigit(t[j])) ++j;
    if (j + 1 < t.size() && t[j] == decimalMark && isDigit(t[j + 1])) {
        ++j;
        while (j < t.size() && isDigit(t[j])) ++j;
    }
    return endsNumber(t, j) ? j : 0;
}

// One to three digits, at least one group of three after groupMark, an optional
// decimal part after decimalMark: the end, or 0.
std::size_t groupedEnd(const std::u32string& t, std::size_t i, char32_t groupMark, char32_t decimalMark) {
    std::size_t j = i;
    while (j < t.size() && isDigit(t[j]) && j - i < 3) ++j;
    if (j < t.size() && isDigit(t[j])) return 0;
    int groups = 0;
    // Each group must have exactly three digits, hence the look at the fourth place: "1.2345"
    // forms no group. In "1.234.567,89" j goes from 1 to 5 to 9, and the decimal part takes it to
    // 12.
    while (j + 3 < t.size() + 0 && t[j] == groupMark && isDigit(t[j + 1]) && isDigit(t[j + 2]) && isDigit(t[j + 3]) &&
           (j + 4 >= t.size() || !isDigit(t[j + 4]))) {
        j += 4;
        ++groups;
    }
    if (groups == 0) return 0;
    if (j + 1 < t.size() && t[j] == decimalMark && isDigit(t[j + 1])) {
        ++j;
        while (j < t.size() && isDigit(t[j])) ++j;
    }
    return endsNumber(t, j) ? j : 0;
}

// A minus sign written before the number, directly or before its currency sign.
bool negativeBefore(const std::u32string& t, std::size_t i) {
    // Steps k back over a currency sign and at most one space. In "-€ 12.50" i is 3, k becomes 1
    // and the minus is at 0. In "- 12.50" no currency sign explains the space, so the number is
    // read as positive.
    std::size_t k = i;
    if (k >= 2 && t[k - 1] == U' ' && isCurrencySign(t[k - 2])) k -= 2;
    else if (k >= 1 && isCurrencySign(t[k - 1])) k -= 1;
    return k >= 1 && t[k - 1] == U'-';
}

// Each month's names as invoices print them in English, Dutch, French and
// German: written out and abbreviated (an abbreviation is also looked for
// with a full stop after it).
constexpr std::array<const char*, 12> kMonthNames = {
    "january januari janvier januar jan janv",
    "february februari février februar feb févr",
    "march maart mars märz mar mrt mär",
    "april avril apr avr",
    "may mei mai",
    "june juni juin jun",
    "july juli juillet jul juil",
    "august augustus août aug",
    "september septembre sep sept",
    "october oktober octobre oct okt",
    "november novembre nov",
    "december décembre dezember dec déc dez",
};
constexpr std::array<const char*, 12> kEnglishMonths = {"january", "february", "march",     "april",   "may",      "june",
                                                        "july",    "august",   "september", "october", "november", "december"};
std::vector<std::string> monthNames(int month) {
    std::vector<std::string> names;
    std::string_view all = kMonthNames[static_cast<std::size_t>(month - 1)];
    while (!all.empty()) {
        const std::size_t space = all.find(' ');
        names.emplace_back(all.substr(0, space));
        // At the last name find gives npos, and npos + 1 wraps to 0: without this case all would
        // stay the same and the loop would not end.
        all = space == std::string_view::npos ? std::string_view() : all.substr(space + 1);
    }
    return names;
}

bool isWordChar(char32_t c) { return isLetterOrDigit(c); }

} // namespace

std::span<const std::string_view> pdfCompareTexts() { return kTexts; }

std::size_t PdfComparison::notFound() const {
    return static_cast<std::size_t>(
        std::count_if(terms.begin(), terms.end(), [](const ComparedTerm& t) { return t.status == TermStatus::NotFound; }));
}

// ---- dates ----

std::vector<std::string> dateForms(std::string_view iso) {
    std::vector<std::string> forms;
    // The length is checked first, so the fixed positions read below exist. A date with a time or
    // zone after it gives no forms, and comparePdfText then looks for the text as written.
    if (iso.size() != 10 || iso[4] != '-' || iso[7] != '-') return forms;
    for (std::size_t k : {0, 1, 2, 3, 5, 6, 8, 9})
        if (iso[k] < '0' || iso[k] > '9') return forms;
    const int month = (iso[5] - '0') * 10 + (iso[6] - '0');
    const int day = (iso[8] - '0') * 10 + (iso[9] - '0');
    // The month tables are indexed by month - 1, so a month outside 1 to 12 must stop here.
    if (month < 1 || month > 12 || day < 1 || day > 31) return forms;
    const std::string yyyy(iso.substr(0, 4));
    const std::string yy(iso.substr(2, 2));
    const std::string mm(iso.substr(5, 2));
    const std::string dd(iso.substr(8, 2));
    const std::string m = std::to_string(month);
    const std::string d = std::to_string(day);
    // The padded form, and the short one if it differs. For 2026-12-01 days holds 01 and 1 and
    // months just 12, so three separators make 3 x 2 x 1 combinations, each with a long and a
    // short year: 12 forms.
    std::vector<std::string> days{dd};
    if (d != dd) days.push_back(d);
    std::vector<std::string> months{mm};
    if (m != mm) months.push_back(m);
    for (const char* sep : {"/", ".", "-"})
        for (const std::string& dy : days)
            for (const std::string& mo : months) {
                forms.push_back(dy + sep + mo + sep + yyyy);
                forms.push_back(dy + sep + mo + sep + yy);
            }
    // Month first, as written in the United States.
    for (const std::string& dy : days)
        for (const std::string& mo : months) forms.push_back(mo + "/" + dy + "/" + yyyy);
    for (const char* sep : {"-", "/", "."}) forms.push_back(yyyy + sep + mm + sep + dd);
    const std::size_t mi = static_cast<std::size_t>(month - 1);
    for (const std::string& name : monthNames(month)) {
        for (const std::string& dy : days)
            for (const std::string& written : {name, name + "."}) {
                forms.push_back(dy + " " + written + " " + yyyy);   // 1 december 2026, 1 déc. 2026
                forms.push_back(dy + ". " + written + " " + yyyy);  // 1. Dezember 2026, 1. Dez. 2026
                forms.push_back(dy + "-" + written + "-" + yyyy);   // 01-Dec-2026
            }
    }
    // December 1, 2026, as written in English.
    const std::string english = kEnglishMonths[mi];
    for (const std::string& dy : days) {
        forms.push_back(english + " " + dy + ", " + yyyy);
        forms.push_back(english.substr(0, 3) + " " + dy + ", " + yyyy);
    }
    if (day == 1)
        for (const std::string& name : monthNames(month)) forms.push_back("1er " + name + " " + yyyy);
    // unique drops only neighbours, so the list must be sorted first. Repeats do occur: 2026-05-05
    // gives 05/05/2026 both day first and month first.
    std::sort(forms.begin(), forms.end());
    forms.erase(std::unique(forms.begin(), forms.end()), forms.end());
    return forms;
}

// ---- the search ----

PdfTextSearch::PdfTextSearch(const PdfText& text) : text_(text) {
    const std::u32string& t = text.text();
    struct Style {
        bool grouped;
        char32_t group;
        char32_t decimal;
    };
    // Every style is tried at each start, and one place may fit several. "1.234" is 1.234 under
    // the first style and 1234 under the fourth; the second stops before the point and is refused
    // by endsNumber.
    constexpr Style kStyles[] = {
        {false, 0, U'.'},     {false, 0, U','},     {true, U',', U'.'},  {true, U'.', U','},  {true, U' ', U','},
        {true, U' ', U'.'},   {true, U'\'', U'.'},  {true, U'\'', U','},
    };
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (!isDigit(t[i])) continue;
        // Not inside a number: 12.50 is not read out of 112.50 or 1.112,50.
        if (i > 0 && isDigit(t[i - 1])) continue;
        if (i > 1 && isSeparator(t[i - 1]) && isDigit(t[i - 2])) continue;
        const bool negative = negativeBefore(t, i);
        // Readings are compared only with those of the same start: 1234 fits both plain styles and
        // must give one token, but an equal number elsewhere keeps its own.
        const std::size_t first = tokens_.size();
        for (const Style& s : kStyles) {
            const std::size_t end = s.grouped ? groupedEnd(t, i, s.group, s.decimal) : plainEnd(t, i, s.decimal);
            if (end == 0) continue;
            std::optional<Decimal> value = decimalOf(t, i, end, s.grouped ? s.group : 0, s.decimal);
            if (!value) continue;
            if (negative) *value = -*value;
            const bool known = std::any_of(tokens_.begin() + static_cast<std::ptrdiff_t>(first), tokens_.end(),
                                           [&](const Token& k) { return k.at.end == end && k.value == *value; });
            if (!known) tokens_.push_back({{i, end}, std::move(*value)});
        }
    }
}

// The needle must already be normalised, for it is compared with the text character by character.
// The result is the first match that stands on its own; a refused one moves the search on by one
// character.
std::optional<TextHit> PdfTextSearch::findNormalised(const std::u32string& needle) const {
    if (needle.empty()) return std::nullopt;
    const std::u32string& t = text_.text();
    const bool wordStart = isWordChar(needle.front());
    const bool wordEnd = isWordChar(needle.back());
    for (std::size_t at = t.find(needle); at != std::u32string::npos; at = t.find(needle, at + 1)) {
        const std::size_t end = at + needle.size();
        if (wordStart && at > 0) {
            if (isWordChar(t[at - 1])) continue;
            // Not the tail of a number: 5/2026 in 25/2026, 50 in 1.50.
            if (isDigit(needle.front()) && at > 1 && (isSeparator(t[at - 1]) || t[at - 1] == U'/') && isDigit(t[at - 2]))
                continue;
        }
        if (wordEnd && end < t.size()) {
            if (isWordChar(t[end])) continue;
            // The number 12 is refused in "12/2026" and "12,50", yet accepted in "12." or "12, 5".
            if (isDigit(needle.back()) && end + 1 < t.size() && (isSeparator(t[end]) || t[end] == U'/') &&
                isDigit(t[end + 1]))
                continue;
        }
        return TextHit{at, end};
    }
    return std::nullopt;
}

std::optional<TextHit> PdfTextSearch::findWords(std::string_view utf8) const { return findNormalised(normalised(utf8)); }

std::optional<TextHit> PdfTextSearch::findCompact(std::string_view utf8, std::u32string_view ignored) const {
    auto skip = [&](char32_t c) { return c == U' ' || ignored.find(c) != std::u32string_view::npos; };
    std::u32string needle;
    for (char32_t c : normalised(utf8))
        if (!skip(c)) needle.push_back(c);
    if (needle.empty()) return std::nullopt;
    const std::u32string& t = text_.text();
    // Searches a copy of the text without the skipped characters, while where leads back to the
    // text. In "iban be68 5390" the needle be685390 is at 4 in compact; where[4] is 5 and the last
    // character is at 13, so the hit is [5, 14).
    std::u32string compact;
    std::vector<std::size_t> where;  // per character of compact: its place in t
    compact.reserve(t.size());
    where.reserve(t.size());
    for (std::size_t k = 0; k < t.size(); ++k)
        if (!skip(t[k])) {
            compact.push_back(t[k]);
            where.push_back(k);
        }
    for (std::size_t at = compact.find(needle); at != std::u32string::npos; at = compact.find(needle, at + 1)) {
        const std::size_t begin = where[at];
        // Taken from the last matched character, not from where[at + needle.size()], which would
        // take in skipped characters behind the match and does not exist at the end of the text.
        const std::size_t end = where[at + needle.size() - 1] + 1;
        // The boundary is tested in t: in compact, "iban" stands directly before "be68", and an
        // account printed after a word would be refused.
        if (isWordChar(needle.front()) && begin > 0 && isWordChar(t[begin - 1])) continue;
        if (isWordChar(needle.back()) && end < t.size() && isWordChar(t[end])) continue;
        return TextHit{begin, end};
    }
    return std::nullopt;
}

std::optional<TextHit> PdfTextSearch::findAmount(const Decimal& value, bool unsignedToo) const {
    // Tokens are in the order of the text, so the first equal one wins. With unsignedToo, 121.00
    // in the invoice matches -121.00 as well as 121.00 in the PDF.
    const Decimal magnitude = value.abs();
    for (const Token& k : tokens_)
        if (unsignedToo ? k.value.abs() == magnitude : k.value == value) return k.at;
    return std::nullopt;
}

std::optional<TextHit> PdfTextSearch::findDate(std::string_view isoDate) const {
    // The forms come sorted as strings, not by where they stand, so all are tried and the hit
    // nearest the start of the text is kept.
    std::optional<TextHit> best;
    for (const std::string& form : dateForms(isoDate))
        if (auto hit = findNormalised(normalised(form)); hit && (!best || hit->begin < best->begin)) best = hit;
    return best;
}

// ---- the comparison ----

PdfComparison notComparable(const Invoice& invoice, std::string reason, std::string detail) {
    PdfComparison c;
    c.comparable = false;
    c.reason = std::move(reason);
    c.detail = std::move(detail);
    for (const TermToFind& s : termsOf(invoice)) {
        ComparedTerm term;
        term.id = s.id;
        term.name = s.name;
        term.value = std::string(s.value->text);
        c.terms.push_back(std::move(term));
    }
    return c;
}

PdfComparison comparePdfText(const Invoice& invoice, const PdfText& text) {
    if (!invoice.isUbl()) return notComparable(invoice, kCompareNotInvoice);
    if (text.printable() == 0) return notComparable(invoice, kCompareNoText);
    const PdfTextSearch search(text);
    const bool credit = invoice.kind == InvoiceKind::CreditNote;
    PdfComparison c;
    c.comparable = true;
    for (const TermToFind& s : termsOf(invoice)) {
        ComparedTerm term;
        term.id = s.id;
        term.name = s.name;
        term.value = std::string(s.value->text);
        std::optional<TextHit> hit;
        switch (s.kind) {
        case Kind::Words: hit = search.findWords(s.value->text); break;
        case Kind::Date:
            hit = search.findDate(s.value->text);
            if (!hit) hit = search.findWords(s.value->text);  // not an ISO date: as written
            break;
        case Kind::Amount:
            // An amount without a parsed number cannot be compared by value and is looked up as it
            // is written.
            hit = s.amount->number ? search.findAmount(*s.amount->number, credit) : search.findWords(s.value->text);
            break;
        case Kind::Account: hit = search.findCompact(s.value->text, U""); break;
        // Points and hyphens are left out on both sides, so BE0123456789 is found as BE
        // 0123.456.789.
        case Kind::VatId: hit = search.findCompact(s.value->text, U".-"); break;
        case Kind::PaymentReference:
            // A structured reference is looked up in several forms. slashes is the text without
            // the three marks at each end: 14 of the 20 characters, 123/4567/89012.
            if (const auto structured = belgianStructuredReference(s.value->text)) {
                // +++123/4567/89012+++, ***123/4567/89012***, 123/4567/89012 or the twelve digits.
                const std::string slashes = structured->substr(3, structured->size() - 6);
                std::string digits;
                for (char ch : slashes)
                    if (ch != '/') digits.push_back(ch);
                // The first form that hits is kept. The marked forms go before slashes, which
                // would also match between the marks and give a box without them.
                for (const std::string& form : {*structured, "***" + slashes + "***", slashes, digits})
                    if (!hit) hit = search.findCompact(form, U"");
            } else {
                hit = search.findCompact(s.value->text, U"");
            }
            break;
        }
        if (hit) {
            const PdfText::Place where = text.place(hit->begin, hit->end);
            // A hit for which place gives no page, shown by a negative number, stays NotFound.
            if (where.page >= 0) {
                term.status = TermStatus::Found;
                term.page = where.page;
                term.box = where.box;
                term.pageBounds = text.pageBounds(where.page);
            }
        }
        c.terms.push_back(std::move(term));
    }
    return c;
}

PdfComparison comparePdf(const Invoice& invoice, const std::string* pdfBytes, const std::atomic<bool>* cancel) {
    if (!invoice.isUbl()) return notComparable(invoice, kCompareNotInvoice);
    if (!pdfBytes || pdfBytes->empty()) return notComparable(invoice, kCompareNoPdf);
    // A PDF that cannot be read is a result, not a failure: the message goes into detail.
    // Exceptions of other types pass to the caller.
    try {
        const PdfText text = readPdfText(*pdfBytes, cancel);
        return comparePdfText(invoice, text);
    } catch (const PdfTextError& e) {
        return notComparable(invoice, kCompareUnreadable, e.what());
    }
}

} // namespace kivora
