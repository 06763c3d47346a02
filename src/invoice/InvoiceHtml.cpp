/*
 * Turns an invoice or a periodic VAT declaration into one HTML page for a reader, with labels,
 * numbers and dates in the interface language. The two entry points at the end create a Page, hand
 * it to helpers that append to its single output string, and move that string into the result.
 * Text from the document is escaped and cut on the way in, while fixed markup is appended as it
 * stands. Facts opens its table with the first row, so a block without values leaves no empty
 * table. Output is written front to back, and the hint on unreadable numbers must follow the parts
 * that write numbers, because they set its flag.
 */
#include "invoice/InvoiceHtml.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace kivora {

namespace {

// An amount with at least its currency's minor-unit decimals: padding only,
// never rounding (400 EUR becomes 400.00; 1.2345 stays as written).
Decimal withMinorUnits(const Decimal& value, std::string_view currency) {
    // When no decimal count is known for the currency, the value goes back unchanged. The call to
    // rounded() is reached only with fewer decimals than the currency has, so it has no digits to
    // drop: scale 0 in a two-decimal currency becomes scale 2.
    const std::optional<int> minor = currencyMinorUnits(currency);
    if (!minor || value.scale() >= *minor) return value;
    return value.rounded(*minor);
}

// Every label the page may ask the translation for. The language files carry
// each of them; a test keeps this list and the labels used in step.
constexpr std::string_view kTexts[] = {
    // document kinds and the footer
    "Invoice", "Credit note", "Type code", "page %1 of %2", "Periodic VAT declaration", "VAT declaration",
    // parties
    "Seller", "Buyer", "Payee", "Tax representative", "Delivery", "VAT number", "Tax registration",
    "Legal registration", "Legal information", "Identifier", "Contact", "Electronic address", "Location",
    "Delivery date",
    // key facts and references
    "Number", "Issue date", "Due date", "Tax point date", "VAT due on", "Invoicing period", "Period start",
    "Period end", "Buyer reference", "Order reference", "Currency", "VAT accounting currency", "Contract",
    "Project", "Sales order", "Receiving advice", "Despatch advice", "Tender or lot", "Invoiced object",
    "Accounting reference", "Preceding invoice", "Payment date",
    // lines
    "No.", "Description", "Quantity", "Unit", "Unit price", "VAT %", "Net amount", "Seller's item ID",
    "Buyer's item ID", "Standard item ID", "Classification", "Country of origin", "Note", "Period", "Allowance",
    "Charge", "Order line", "Object", "Base quantity", "Gross price", "Price discount", "VAT category",
    "Only the first %1 of %2 lines are listed.", "%1 more not shown.",
    // allowances, charges, totals and VAT
    "Allowances and charges", "Base amount", "Sum of lines", "Allowances", "Charges", "Total without VAT", "Total VAT",
    "Total with VAT", "Prepaid amount", "Rounding", "Amount due", "VAT in accounting currency", "VAT breakdown",
    "Rate", "Taxable amount", "VAT amount", "Exemption reason",
    // payment
    "Payment", "Payment means", "IBAN", "Account number", "BIC", "Account holder", "Payment reference",
    "Card number", "Card holder", "Mandate reference", "Creditor identifier", "Debited account", "Payment terms",
    // notes, attachments, the closing section
    "Notes", "Supporting documents", "Customization", "Business process", "scheme %1",
    "? Not a number, shown as written.",
    // declarations
    "Declarant", "Representative", "Representative ID", "Reference", "Quarter", "Month", "Year", "Grid", "Amount",
    "Client listing nil", "Restitution requested", "Payment forms attached", "Yes", "No", "Declarations",
    "Client listing",
};

// Styles used throughout: grey labels, small secondary text, red for negative
// and unreadable values.
constexpr std::string_view kLabelStyle = "color:#555555";
constexpr std::string_view kSmallStyle = "font-size:7.5pt; color:#444444";
// Also the title colour of a credit note and the colour of the closing hint about unreadable
// numbers.
constexpr std::string_view kRed = "#b00000";

// A value that is present but empty counts as missing, so it gets no label, row or separator. Most
// writers below test this before they write a label, because a label already in the output is not
// taken back.
bool has(const Value& v) { return v.present() && !v.text.empty(); }

// Copies the text in runs: run marks the first byte not yet written, and a special character first
// flushes the bytes before it. For a<b the loop writes "a" and "&lt;" at index 1 and sets run to
// 2, and the last append adds "b". Quotes are replaced too, so the result also fits inside an
// attribute value.
void appendEscaped(std::string& out, std::string_view text) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* entity = nullptr;
        switch (text[i]) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '"': entity = "&quot;"; break;
        case '\'': entity = "&#39;"; break;
        // This continues the for loop, not just the switch: an ordinary byte stays in the current
        // run and is written later with its neighbours. UTF-8 bytes above ASCII take this way as
        // well and pass unchanged.
        default: continue;
        }
        out.append(text, run, i - run);
        out.append(entity);
        run = i + 1;
    }
    // The rest after the last special character. When the text ends with one, run equals the size
    // and nothing is added.
    out.append(text, run, text.size() - run);
}

// A value longer than this is shown cut, with a mark: a hostile document's
// megabyte of name would otherwise take Qt minutes and a thousand pages to lay
// out, on the first page the window shows at once.
constexpr std::size_t kMaxShownBytes = 4000;
// Added after the cut text, so it comes on top of kMaxShownBytes. It holds no character that needs
// escaping and is appended directly.
constexpr std::string_view kCutMark = " [\u2026]";

// The part of a value that is shown: all of it, or its first kMaxShownBytes
// cut at a character boundary.
std::string_view shownPart(std::string_view text) {
    if (text.size() <= kMaxShownBytes) return text;
    // The text is longer than the limit here, so text[end] exists: it is the first byte left out.
    // If that byte continues a UTF-8 character, the loop steps back to the character's first byte,
    // which is then left out too. A two-byte character at 3999 and 4000 moves end from 4000 to
    // 3999.
    std::size_t end = kMaxShownBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;  // not inside a UTF-8 sequence
    return text.substr(0, end);
}

// Escaped and cut as shownPart says, with the mark when cut.
void appendShown(std::string& out, std::string_view text) {
    // The cut comes before the escaping, so it cannot split an entity such as &amp;. The limit
    // therefore counts source bytes, and the escaped output may be longer: 4000 ampersands become
    // 20000 bytes.
    const std::string_view shown = shownPart(text);
    appendEscaped(out, shown);
    if (shown.size() < text.size()) out.append(kCutMark);
}

// Escaped, with line breaks kept (notes and terms are often written over several lines).
void appendEscapedLines(std::string& out, std::string_view whole) {
    // A text that is too long is cut first and handed to the same function again. The cut part is
    // within the limit, so the second call goes straight to the loop and the recursion ends after
    // one step. The mark then follows the last line shown.
    const std::string_view text = shownPart(whole);
    if (text.size() < whole.size()) {
        appendEscapedLines(out, text);
        out.append(kCutMark);
        return;
    }
    // Each pass writes one line, and a <br> goes in only where a newline was found. "a\r\nb" gives
    // a<br>b, an empty text gives nothing, and a newline at the very end leaves a final <br>.
    std::size_t start = 0;
    while (true) {
        const std::size_t nl = text.find('\n', start);
        std::string_view part = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        // Drops the carriage return of a Windows line end; one elsewhere in the line stays in the
        // text.
        if (!part.empty() && part.back() == '\r') part.remove_suffix(1);
        appendEscaped(out, part);
        if (nl == std::string_view::npos) break;
        out.append("<br>");
        start = nl + 1;
    }
}

// Identification and electronic address schemes (ISO 6523 ICD and the PEPPOL
// EAS list) by a short name a reader knows; ordered by code.
struct SchemeName {
    std::string_view code;
    std::string_view name;
};
constexpr SchemeName kSchemes[] = {
    {"0002", "SIRENE"},         {"0007", "SE org. no."},   {"0009", "SIRET"},        {"0037", "FI LY-tunnus"},
    {"0060", "DUNS"},           {"0088", "GLN"},           {"0096", "DK P"},         {"0097", "IT FTI"},
    {"0106", "KvK"},            {"0130", "EU Commission"}, {"0135", "IT SIA"},       {"0142", "IT SECETI"},
    {"0151", "ABN"},            {"0160", "GTIN"},          {"0183", "CH UID"},       {"0184", "DK CVR"},
    {"0188", "JP CN"},          {"0190", "NL OIN"},        {"0191", "EE reg. code"}, {"0192", "NO org. no."},
    {"0193", "UBL.BE"},         {"0195", "SG UEN"},        {"0196", "IS kennitala"}, {"0198", "DK SE"},
    {"0199", "LEI"},            {"0200", "LT legal entity"},{"0201", "IT IPA"},      {"0202", "IT PEC"},
    {"0204", "Leitweg-ID"},     {"0208", "KBO/BCE"},       {"0209", "GS1"},          {"0210", "IT CF"},
    {"0211", "IT P.IVA"},       {"0212", "FI org. id"},    {"0213", "FI VAT"},       {"0216", "OVT"},
    {"9906", "VAT IT"},         {"9907", "IT CF"},         {"9910", "VAT HU"},       {"9914", "VAT AT"},
    {"9915", "AT GOV"},         {"9918", "IBAN"},          {"9920", "VAT ES"},       {"9922", "VAT AD"},
    {"9923", "VAT AL"},         {"9924", "VAT BA"},        {"9925", "VAT BE"},       {"9926", "VAT BG"},
    {"9927", "VAT CH"},         {"9928", "VAT CY"},        {"9929", "VAT CZ"},       {"9930", "VAT DE"},
    {"9931", "VAT EE"},         {"9932", "VAT GB"},        {"9933", "VAT GR"},       {"9934", "VAT HR"},
    {"9935", "VAT IE"},         {"9936", "VAT LI"},        {"9937", "VAT LT"},       {"9938", "VAT LU"},
    {"9939", "VAT LV"},         {"9940", "VAT MC"},        {"9941", "VAT ME"},       {"9942", "VAT MK"},
    {"9943", "VAT MT"},         {"9944", "VAT NL"},        {"9945", "VAT PL"},       {"9946", "VAT PT"},
    {"9947", "VAT RO"},         {"9948", "VAT RS"},        {"9949", "VAT SI"},       {"9950", "VAT SK"},
    {"9951", "VAT SM"},         {"9952", "VAT TR"},        {"9953", "VAT VA"},       {"9955", "VAT SE"},
    {"9957", "VAT FR"},         {"9959", "US EIN"},
};

// Searches from the start and returns the first match, so the lookup does not depend on the order
// of the table. An unknown code gives an empty view, which Page::identifier takes as the sign to
// show the code itself. The views returned point at constants and stay valid.
std::string_view schemeName(std::string_view code) {
    for (const SchemeName& s : kSchemes)
        if (s.code == code) return s.name;
    return {};
}

// Month abbreviations per language (Jan … Dec).
constexpr std::array<std::array<std::string_view, 12>, 4> kMonths = {{
    {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
    {"jan.", "feb.", "mrt.", "apr.", "mei", "jun.", "jul.", "aug.", "sep.", "okt.", "nov.", "dec."},
    {"janv.", "févr.", "mars", "avr.", "mai", "juin", "juil.", "août", "sept.", "oct.", "nov.", "déc."},
    {"Jan.", "Feb.", "März", "Apr.", "Mai", "Juni", "Juli", "Aug.", "Sep.", "Okt.", "Nov.", "Dez."},
}};

// An empty text is not a number here, so the result is false for it. Signs, blanks and points also
// make it false.
bool digits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return !s.empty();
}

// Expects digits only and checks neither that nor overflow. The callers test the characters first
// and pass at most four digits.
int toInt(std::string_view s) {
    int v = 0;
    for (char c : s) v = v * 10 + (c - '0');
    return v;
}

// An account number without its blanks when it has the shape of an IBAN (two
// capital letters, two check digits, 11 to 30 capitals and digits); else nothing.
std::string compactIban(std::string_view account) {
    // Only the plain space is removed. Any other separator stays in the copy and makes the shape
    // test below fail, so such an account is treated as an ordinary account number.
    std::string compact;
    compact.reserve(account.size());
    for (char c : account)
        if (c != ' ') compact.push_back(c);
    auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // The length is the four leading characters plus 11 to 30 more, so 15 to 34. It is tested
    // first because the tests after it read the first four characters. Only the shape counts here:
    // the check digits are not calculated.
    bool iban = compact.size() >= 15 && compact.size() <= 34 && upper(compact[0]) && upper(compact[1]) &&
                digit(compact[2]) && digit(compact[3]);
    for (std::size_t i = 4; iban && i < compact.size(); ++i) iban = upper(compact[i]) || digit(compact[i]);
    // An empty result is the sign for "no IBAN". groupIban and the label choice in payment() both
    // rely on it.
    if (!iban) compact.clear();
    return compact;
}

// Replaces %1 (and %2) in a translated text.
std::string withArgs(std::string text, std::string_view first, std::string_view second = {}) {
    // Each placeholder is looked up on its own, so a translation may put %2 before %1 or leave one
    // out. Only the first occurrence of each is replaced. With 100 and 2500 the English text reads
    // "Only the first 100 of 2500 lines are listed."
    if (const std::size_t p = text.find("%1"); p != std::string::npos) text.replace(p, 2, first);
    if (const std::size_t p = text.find("%2"); p != std::string::npos) text.replace(p, 2, second);
    return text;
}

// Entries of a repeated group listed at the most (notes, attachments, VAT
// rows, a line's classifications, …): real documents stay far below, and a
// hostile one with a hundred thousand notes would otherwise hold up the first
// page the window lays out at once. What is left out is said (moreNotShown).
constexpr std::size_t kMostEntries = 100;

// Returns a view of the caller's vector without copying it, so the vector must outlive the span. A
// group of 250 entries gives the first 100, a group of 3 gives all three, and an empty one gives
// an empty span that a loop passes over.
template <class T>
std::span<const T> capped(const std::vector<T>& all) {
    return std::span<const T>(all.data(), std::min(all.size(), kMostEntries));
}

// The page being written: the output, the labels in the interface language,
// and whether a value that is no number was met (its hint closes the page).
class Page {
public:
    // The options are held by reference and must outlive the page. Both entry points meet this,
    // since the options are their parameter and the page is a local.
    explicit Page(const HtmlOptions& options) : options_(options), language_(options.language) {}

    // Public because some helpers work on the string itself: appendEscapedLines appends to it, and
    // lines() cuts it back and swaps it to catch a piece of output.
    std::string out;
    // Set when a number cannot be read and not reset afterwards, so one such value anywhere is
    // enough for unreadableHint() to write its line.
    bool unreadableNumber = false;

    Language language() const { return language_; }

    // Translates a label on its first use and keeps the result, so options_.translate is called
    // once per label however many invoice lines use it. Without a translator, or when it returns
    // an empty text, the English label is shown. The returned reference stays valid when later
    // labels are added, because unordered_map does not move its elements.
    const std::string& tr(std::string_view english) {
        auto it = labels_.find(english);
        if (it == labels_.end()) {
            std::string text(english);
            if (options_.translate) {
                std::string t = options_.translate(text);
                if (!t.empty()) text = std::move(t);
            }
            // The key is the view itself, not a copy of its characters. Labels must therefore be
            // string literals or other text that outlives the page; a view of a temporary string
            // would leave a dangling key.
            it = labels_.emplace(english, std::move(text)).first;
        }
        return it->second;
    }

    // Appends without escaping, for markup and for text that is already escaped or cannot hold
    // special characters. Words taken from the document belong in text() instead.
    void raw(std::string_view html) { out.append(html); }
    void text(std::string_view t) { appendShown(out, t); }
    // Translations are escaped like any other text, since they can hold an apostrophe or an
    // ampersand: "Seller's item ID" is written with &#39;. Unlike text(), a label is not cut.
    void label(std::string_view english) { appendEscaped(out, tr(english)); }

    // A grey label and a colon before a value.
    void labelColon(std::string_view english) {
        out.append("<span style=\"").append(kLabelStyle).append("\">");
        label(english);
        out.append(":</span> ");
    }

    // A number in the language's form; negative in red; not a number as
    // written, red and marked with a question mark.
    void number(const Number& n) {
        // A parsed number is appended without escaping, because formatNumber builds it from the
        // decimal's digits and not from the written text.
        if (n.number) {
            const std::string f = formatNumber(n.text, n.number, language_);
            if (n.number->isNegative()) {
                out.append("<span style=\"color:").append(kRed).append("\">").append(f).append("</span>");
            } else {
                out.append(f);
            }
            return;
        }
        // No parsed value came with it. The other overload tries the written text once more before
        // it marks it as unreadable.
        number(n.text);
    }

    void number(std::string_view written) {
        // On success the number goes back to the overload above with its value set, which takes
        // the first branch there, so the two overloads cannot call each other endlessly.
        if (auto d = Decimal::parse(written)) {
            Number n;
            n.text = written;
            n.number = std::move(d);
            number(n);
            return;
        }
        unreadableNumber = true;
        out.append("<span style=\"color:").append(kRed).append("\">");
        // This can be any text from the document, so it goes through text() to be escaped and cut,
        // unlike the parsed numbers above.
        text(written);
        out.append(" ?</span>");
    }

    // An amount, with its currency only when it differs from the column's.
    // Written with at least its currency's decimals (400 EUR as 400.00), so
    // that a column lines up; more decimals, as written, stay.
    void amount(const Amount& a, std::string_view columnCurrency) {
        // The amount's own currency decides how many decimals it gets; the column's currency is
        // used only when the amount names none or an empty one.
        const std::string_view c = a.currency && !a.currency->empty() ? *a.currency : columnCurrency;
        // The copy is made only when padding changes the scale. In a EUR column 400 has scale 0
        // and is shown from a copy with scale 2, while 1.2345 already has scale 4 and is written
        // from the original. An amount without a parsed value goes on to number(), which marks it.
        if (a.number && withMinorUnits(*a.number, c).scale() != a.number->scale()) {
            Amount shown = a;
            shown.number = withMinorUnits(*a.number, c);
            number(shown);
        } else {
            number(a);
        }
        // An amount in USD within a EUR column is followed by " USD", and one in EUR stands alone
        // because the column heading names the currency. When the column currency is empty, each
        // amount that names a currency shows it.
        if (a.currency && !a.currency->empty() && *a.currency != columnCurrency) {
            out.push_back(' ');
            text(*a.currency);
        }
    }

    // formatDate gives back the written text when it is not a valid date, so the result can hold
    // anything and has to be escaped.
    void date(std::string_view written) { text(formatDate(written, language_)); }

    // An identifier with the readable name of its scheme before it.
    void identifier(const Identifier& id) {
        // Without a scheme the identifier is written alone. A scheme missing from kSchemes is
        // still shown, by its code, so the reader can tell what kind of number it is.
        if (id.scheme && !id.scheme->empty()) {
            out.append("<span style=\"").append(kLabelStyle).append("\">");
            const std::string_view name = schemeName(*id.scheme);
            if (!name.empty()) {
                text(name);
            } else {
                text(withArgs(tr("scheme %1"), *id.scheme));
            }
            out.append("</span> ");
            // A Belgian enterprise number as it is printed: 0123.456.749.
            if (*id.scheme == "0208" && id.text.size() == 10 && digits(id.text)) {
                // Ten characters that digits() has accepted hold nothing to escape, so they go
                // straight into the output: 0123456749 is split into 0123, 456 and 749. A number
                // of another length, or one already written with points, falls through to the
                // plain form below.
                out.append(id.text.substr(0, 4)).append(".").append(id.text.substr(4, 3)).append(".").append(id.text.substr(7));
                return;
            }
        }
        text(id.text);
    }

    // A code with its name from a list; the code as written when the list lacks it.
    void code(std::string_view code, std::string_view name) {
        // An empty name means that the lookup did not know the code. Otherwise the name comes
        // first and the code follows in grey, so the exact code from the document stays visible.
        if (name.empty()) {
            text(code);
            return;
        }
        text(name);
        out.append(" <span style=\"").append(kLabelStyle).append("\">");
        text(code);
        out.append("</span>");
    }

    // Callers must check that both ends are present. With one missing, the dash would stand beside
    // an empty date.
    void period(const Period& p) {
        date(p.start.text);
        out.append(" – ");
        date(p.end.text);
    }

private:
    const HtmlOptions& options_;
    Language language_;
    // The translations made so far, keyed by the English label. The keys are views and do not own
    // their text.
    std::unordered_map<std::string_view, std::string> labels_;
};

// Says how many entries of a group capped() left out, when it left any out.
void moreNotShown(Page& p, std::size_t total) {
    // The total is the size of the whole group, including entries that were skipped as empty. With
    // 130 entries capped() gives 100 and this writes "30 more not shown." It writes a paragraph of
    // its own, so the callers first close the table they were filling.
    if (total <= kMostEntries) return;
    p.raw("<p style=\"margin-top:0; ");
    p.raw(kSmallStyle);
    p.raw("\">");
    p.text(withArgs(p.tr("%1 more not shown."), std::to_string(total - kMostEntries)));
    p.raw("</p>");
}

// ---- key and value rows ----

// A two-column table of labelled values; rows only for the values present, the
// table only when it has a row.
class Facts {
public:
    // The attributes are kept as a view and written with the first row, not here. They must live
    // until then; the callers pass string literals.
    Facts(Page& page, std::string_view tableAttributes) : page_(page), attributes_(tableAttributes) {}
    // Ends a table that is still open when the object goes out of scope, and does nothing after
    // close(). Whatever belongs behind the table must therefore be written after close() or after
    // the end of the object's scope.
    ~Facts() {
        if (open_) page_.raw("</table>");
    }

    // Starts a row: the caller then writes its value.
    void row(std::string_view english) {
        // The first row opens the table, and each later one first closes the cell and row before
        // it. The new cell is left open for the caller, so its value must be written before the
        // next call to row() or close(). Calling this without a value leaves a label beside an
        // empty cell.
        if (!open_) {
            page_.raw("<table cellspacing=\"0\" cellpadding=\"1\" ");
            page_.raw(attributes_);
            page_.raw(">");
            open_ = true;
        } else {
            page_.raw("</td></tr>");
        }
        page_.raw("<tr><td style=\"");
        page_.raw(kLabelStyle);
        page_.raw("; padding-right:6px\">");
        page_.label(english);
        page_.raw("</td><td>");
    }
    void close() {
        // Closes the last cell as well as the table. A second call writes nothing, and so does a
        // call when no row was ever started.
        if (open_) page_.raw("</td></tr></table>");
        open_ = false;
    }

    // Like date() and identifier() below, this tests the value before row(), so a missing value
    // leaves no label. row() itself does not test, so code that calls it directly has to do so.
    void text(std::string_view english, const Value& v) {
        if (!has(v)) return;
        row(english);
        page_.text(v.text);
    }
    void date(std::string_view english, const Value& v) {
        if (!has(v)) return;
        row(english);
        page_.date(v.text);
    }
    void identifier(std::string_view english, const Identifier& v) {
        if (!has(v)) return;
        row(english);
        page_.identifier(v);
    }

private:
    Page& page_;
    std::string_view attributes_;
    // True from the first row until close(); it tells row() whether to open the table or to end
    // the previous row.
    bool open_ = false;
};

// ---- parties ----

void address(Page& p, const Address& a) {
    // Writes the lines with <br> between them and no paragraph around them, which is the caller's
    // part. The flag any makes sure that a break stands only between two written lines, whichever
    // of them is the first.
    if (!a.present()) return;
    bool any = false;
    auto line = [&](std::string_view t) {
        if (t.empty()) return;
        if (any) p.raw("<br>");
        p.text(t);
        any = true;
    };
    line(a.street.text);
    line(a.additionalStreet.text);
    line(a.addressLine.text);
    // Post code and city share one line, so the helper for single values does not fit. The blank
    // between them is written only when both are there, and text() writes nothing for an empty
    // one.
    if (has(a.postCode) || has(a.city)) {
        if (any) p.raw("<br>");
        p.text(a.postCode.text);
        if (has(a.postCode) && has(a.city)) p.raw(" ");
        p.text(a.city.text);
        any = true;
    }
    line(a.subdivision.text);
    if (has(a.country)) {
        if (any) p.raw("<br>");
        // A country code without a known name is shown as written rather than dropped.
        p.text(countryName(a.country.text, p.language()).empty() ? a.country.text
                                                                 : countryName(a.country.text, p.language()));
        any = true;
    }
}

// The terms that party() can show, as pointers into the invoice. Null means that this kind of
// party has no such term; a pointer to an empty value means that the document did not give it.
// Both are left out of the page. The invoice must outlive the struct.
struct PartyTerms {
    const Value* name = nullptr;
    const Value* tradingName = nullptr;
    const Address* address = nullptr;
    const Value* vatId = nullptr;
    const Value* taxRegistration = nullptr;
    const Identifier* legalRegistration = nullptr;
    const Value* legalInfo = nullptr;
    // The seller and the buyer have a list of identifiers, while the payee has a single one in the
    // next field. Both end up under the same label.
    const std::vector<Identifier>* identifiers = nullptr;
    const Identifier* identifier = nullptr;
    const Contact* contact = nullptr;
    const Identifier* electronicAddress = nullptr;
};

// Tells whether party() would have anything to show. A term added to PartyTerms must be added here
// too, or a party that has only that term would not appear at all.
bool anyTerm(const PartyTerms& t) {
    auto v = [](const Value* x) { return x && has(*x); };
    return v(t.name) || v(t.tradingName) || (t.address && t.address->present()) || v(t.vatId) ||
           v(t.taxRegistration) || v(t.legalRegistration) || v(t.legalInfo) ||
           (t.identifiers && !t.identifiers->empty()) || v(t.identifier) || (t.contact && t.contact->present()) ||
           v(t.electronicAddress);
}

// One party: a small heading, the name (large for the seller), the trading
// name, the address, its registrations, contact and electronic address.
void party(Page& p, std::string_view heading, const PartyTerms& t, bool prominent) {
    // Without any term even the heading is left out.
    if (!anyTerm(t)) return;
    p.raw("<p style=\"margin-top:0; margin-bottom:2px; font-size:7.5pt; color:#555555; font-weight:bold\">");
    p.label(heading);
    p.raw("</p>");
    // The trading name takes the place of a missing name. With neither, main is null and the block
    // goes on with the address.
    const Value* main = t.name && has(*t.name) ? t.name : (t.tradingName && has(*t.tradingName) ? t.tradingName : nullptr);
    p.raw("<p style=\"margin-top:0; margin-bottom:0\">");
    if (main) {
        p.raw(prominent ? "<span style=\"font-size:13pt; font-weight:bold\">" : "<span style=\"font-size:10.5pt; font-weight:bold\">");
        p.text(main->text);
        p.raw("</span><br>");
        // The trading name gets its own line only when the name is already shown above it and the
        // two differ. When it stands in for the name, the pointer test keeps it from being written
        // twice.
        if (main == t.name && t.tradingName && has(*t.tradingName) && t.tradingName->text != t.name->text) {
            p.raw("<i>");
            p.text(t.tradingName->text);
            p.raw("</i><br>");
        }
    }
    if (t.address) address(p, *t.address);
    p.raw("</p>");

    Facts f(p, "style=\"margin-top:2px\"");
    if (t.vatId) f.text("VAT number", *t.vatId);
    if (t.taxRegistration) f.text("Tax registration", *t.taxRegistration);
    if (t.legalRegistration) f.identifier("Legal registration", *t.legalRegistration);
    if (t.legalInfo) f.text("Legal information", *t.legalInfo);
    if (t.identifiers)
        for (const Identifier& id : capped(*t.identifiers)) f.identifier("Identifier", id);
    if (t.identifier) f.identifier("Identifier", *t.identifier);
    // Tests the three fields and not just the presence of the contact, so a contact whose fields
    // are all empty gets no row with an empty cell.
    if (t.contact && (has(t.contact->name) || has(t.contact->telephone) || has(t.contact->email))) {
        f.row("Contact");
        bool first = true;
        // The three values share one cell, and first keeps the break between two values that are
        // really written.
        for (const Value* v : {&t.contact->name, &t.contact->telephone, &t.contact->email}) {
            if (!has(*v)) continue;
            if (!first) p.raw("<br>");
            p.text(v->text);
            first = false;
        }
    }
    // Written by hand instead of through f.identifier(), because the value is wrapped in the
    // smaller type.
    if (t.electronicAddress && has(*t.electronicAddress)) {
        f.row("Electronic address");
        p.raw("<span style=\"");
        p.raw(kSmallStyle);
        p.raw("\">");
        p.identifier(*t.electronicAddress);
        p.raw("</span>");
    }
    f.close();
}

// ---- the invoice ----

std::string_view documentCurrency(const Invoice& inv) {
    // The currency of the document, or else the one named on the amount due. When neither is given
    // the view is empty: the column headings then name no currency, and amounts show their own.
    // The view points into the invoice.
    if (has(inv.currency)) return inv.currency.text;
    if (inv.totals.payable.currency) return *inv.totals.payable.currency;
    return {};
}

// Either sign is enough: a document of the invoice kind whose type code means a credit note counts
// as one as well. The answer sets the colour of the title and does not affect its words.
bool isCredit(const Invoice& inv) {
    return inv.kind == InvoiceKind::CreditNote || (has(inv.typeCode) && isCreditNoteTypeCode(inv.typeCode.text));
}

// The document type in words: its code's name, else the kind of document.
std::string title(Page& p, const Invoice& inv) {
    // A type code that has no name falls through to the kind of document, and header() then shows
    // the code itself under the title.
    if (has(inv.typeCode)) {
        const std::string_view name = documentTypeName(inv.typeCode.text, p.language());
        if (!name.empty()) return std::string(name);
    }
    return p.tr(inv.kind == InvoiceKind::CreditNote ? "Credit note" : "Invoice");
}

void header(Page& p, const Invoice& inv, const std::string& titleText) {
    // A layout table with two cells: the seller on the left, the title and the key facts on the
    // right. The facts form a table of their own inside the right cell.
    p.raw("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr><td width=\"55%\" valign=\"top\">");
    const Seller& s = inv.seller;
    PartyTerms seller;
    seller.name = &s.name;
    seller.tradingName = &s.tradingName;
    seller.address = &s.address;
    seller.vatId = &s.vatId;
    seller.taxRegistration = &s.taxRegistrationId;
    seller.legalRegistration = &s.legalRegistrationId;
    seller.legalInfo = &s.additionalLegalInfo;
    seller.identifiers = &s.identifiers;
    seller.contact = &s.contact;
    seller.electronicAddress = &s.electronicAddress;
    party(p, "Seller", seller, true);

    p.raw("</td><td width=\"45%\" valign=\"top\" align=\"right\" class=\"n\">");
    p.raw("<p align=\"right\" style=\"margin-top:0; margin-bottom:2px; font-size:17pt; font-weight:bold; color:");
    p.raw(isCredit(inv) ? kRed : std::string_view("#1a3d6d"));
    p.raw("\">");
    p.text(titleText);
    p.raw("</p>");
    // The same lookup as in title(). When it finds no name, the title says only "Invoice" or
    // "Credit note", so the code is shown here to keep it from being lost.
    if (has(inv.typeCode) && documentTypeName(inv.typeCode.text, p.language()).empty()) {
        p.raw("<p align=\"right\" style=\"margin-top:0; ");
        p.raw(kSmallStyle);
        p.raw("\">");
        p.labelColon("Type code");
        p.text(inv.typeCode.text);
        p.raw("</p>");
    }

    Facts f(p, "align=\"right\"");
    // Number and due date are bold, so they start their rows by hand and test the value
    // themselves, as row() does not.
    if (has(inv.number)) {
        f.row("Number");
        p.raw("<b>");
        p.text(inv.number.text);
        p.raw("</b>");
    }
    f.date("Issue date", inv.issueDate);
    if (has(inv.dueDate)) {
        f.row("Due date");
        p.raw("<b>");
        p.date(inv.dueDate.text);
        p.raw("</b>");
    }
    f.date("Tax point date", inv.taxPointDate);
    if (has(inv.taxPointDateCode)) {
        f.row("VAT due on");
        // Three codes are replaced by the label of the date they refer to. Any other code is shown
        // as written.
        const std::string_view c = inv.taxPointDateCode.text;
        if (c == "3") {
            p.label("Issue date");
        } else if (c == "35") {
            p.label("Delivery date");
        } else if (c == "432") {
            p.label("Payment date");
        } else {
            p.text(c);
        }
    }
    const Period& ip = inv.invoicingPeriod;
    // With both ends known the period takes one row. With one end it gets the label of that end,
    // and with none neither call writes a row.
    if (has(ip.start) && has(ip.end)) {
        f.row("Invoicing period");
        p.period(ip);
    } else {
        f.date("Period start", ip.start);
        f.date("Period end", ip.end);
    }
    f.text("Buyer reference", inv.buyerReference);
    f.text("Order reference", inv.purchaseOrderReference);
    if (has(inv.currency)) {
        f.row("Currency");
        p.code(inv.currency.text, currencyName(inv.currency.text, p.language()));
    }
    if (has(inv.vatCurrency)) {
        f.row("VAT accounting currency");
        p.code(inv.vatCurrency.text, currencyName(inv.vatCurrency.text, p.language()));
    }
    // Closed by hand because the end of the outer cell comes next. The destructor would run only
    // when the function returns, after the outer table has already been closed.
    f.close();
    p.raw("</td></tr></table>");
}

void otherParties(Page& p, const Invoice& inv) {
    const Buyer& b = inv.buyer;
    // Terms not set here stay null, and party() passes over them.
    PartyTerms buyer;
    buyer.name = &b.name;
    buyer.tradingName = &b.tradingName;
    buyer.address = &b.address;
    buyer.vatId = &b.vatId;
    buyer.legalRegistration = &b.legalRegistrationId;
    buyer.identifiers = &b.identifiers;
    buyer.contact = &b.contact;
    buyer.electronicAddress = &b.electronicAddress;

    PartyTerms payee;
    payee.name = &inv.payee.name;
    payee.identifier = &inv.payee.identifier;
    payee.legalRegistration = &inv.payee.legalRegistrationId;

    PartyTerms representative;
    representative.name = &inv.taxRepresentative.name;
    representative.vatId = &inv.taxRepresentative.vatId;
    representative.address = &inv.taxRepresentative.address;

    const Delivery& d = inv.delivery;
    // Delivery is not a PartyTerms, since it has a location and a date, so its presence is tested
    // separately. The flag is used again below to decide on its heading.
    const bool delivery = has(d.partyName) || has(d.locationId) || has(d.date) || d.address.present();
    const bool others = anyTerm(payee) || anyTerm(representative) || delivery;
    // Tested before the layout table is begun, so an invoice without any of these parties leaves
    // no empty frame.
    if (!anyTerm(buyer) && !others) return;

    p.raw("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" style=\"margin-top:8px\"><tr>"
          "<td width=\"55%\" valign=\"top\" style=\"background-color:#f2f4f7; padding:4px\">");
    // The shaded left cell is written even when only the right side has content. The buyer's call
    // then adds nothing, and the other parties keep their place on the right.
    party(p, "Buyer", buyer, false);
    p.raw("</td><td width=\"3%\"></td><td width=\"42%\" valign=\"top\">");
    party(p, "Payee", payee, false);
    party(p, "Tax representative", representative, false);
    if (delivery) {
        p.raw("<p style=\"margin-top:4px; margin-bottom:2px; font-size:7.5pt; color:#555555; font-weight:bold\">");
        p.label("Delivery");
        p.raw("</p>");
        // Name and address share a paragraph. The name is written without a test because an empty
        // text adds nothing; the break stands only between the two.
        if (has(d.partyName) || d.address.present()) {
            p.raw("<p style=\"margin-top:0; margin-bottom:0\">");
            p.text(d.partyName.text);
            if (has(d.partyName) && d.address.present()) p.raw("<br>");
            address(p, d.address);
            p.raw("</p>");
        }
        // No close() is needed: the object goes out of scope at the end of this block, so its
        // table ends before the outer cell does.
        Facts f(p, "");
        f.identifier("Location", d.locationId);
        f.date("Delivery date", d.date);
    }
    p.raw("</td></tr></table>");
}

// References a reader seldom needs first: smaller, grey, in one paragraph.
void references(Page& p, const Invoice& inv) {
    bool any = false;
    // The first item opens the paragraph and later ones put a separator before themselves. The
    // caller writes the value directly afterwards, so it must be sure to have one before it calls
    // this.
    auto item = [&](std::string_view english) {
        p.raw(any ? " &nbsp;·&nbsp; " : "<p style=\"margin-top:6px; margin-bottom:0; font-size:7.5pt\">");
        any = true;
        p.labelColon(english);
    };
    auto value = [&](std::string_view english, const Value& v) {
        if (!has(v)) return;
        item(english);
        p.text(v.text);
    };
    value("Contract", inv.contractReference);
    value("Project", inv.projectReference);
    value("Sales order", inv.salesOrderReference);
    value("Receiving advice", inv.receivingAdviceReference);
    value("Despatch advice", inv.despatchAdviceReference);
    value("Tender or lot", inv.tenderReference);
    if (has(inv.invoicedObject)) {
        item("Invoiced object");
        p.identifier(inv.invoicedObject);
    }
    value("Accounting reference", inv.buyerAccountingReference);
    for (const PrecedingInvoice& pi : capped(inv.precedingInvoices)) {
        // An entry with neither number nor date would leave a bare label, so it is passed over.
        // With both, the date follows the number after a comma.
        if (!has(pi.number) && !has(pi.issueDate)) continue;
        item("Preceding invoice");
        p.text(pi.number.text);
        if (has(pi.issueDate)) {
            if (has(pi.number)) p.raw(", ");
            p.date(pi.issueDate.text);
        }
    }
    if (any) p.raw("</p>");
}

// The details of a line under its main row; empty when it has none.
void lineDetails(Page& p, const InvoiceLine& l, std::string_view currency) {
    // Nothing may be written before a value is known to exist, because lines() decides by the
    // length of this output whether the line gets a second row. That is why sep() stands after the
    // test in each case.
    bool any = false;
    auto sep = [&]() {
        if (any) p.raw(" &nbsp;·&nbsp; ");
        any = true;
    };
    auto value = [&](std::string_view english, const Value& v) {
        if (!has(v)) return;
        sep();
        p.labelColon(english);
        p.text(v.text);
    };
    const Item& it = l.item;
    if (has(it.description)) {
        sep();
        p.raw("<i>");
        // Descriptions and notes can run over several lines, and text() would not turn the
        // newlines into breaks, so they are appended to the output through appendEscapedLines.
        appendEscapedLines(p.out, it.description.text);
        p.raw("</i>");
    }
    value("Seller's item ID", it.sellersId);
    value("Buyer's item ID", it.buyersId);
    if (has(it.standardId)) {
        sep();
        p.labelColon("Standard item ID");
        p.identifier(it.standardId);
    }
    for (const Classification& c : capped(it.classifications)) {
        if (!has(c)) continue;
        sep();
        p.labelColon("Classification");
        // Scheme, version and code are written with blanks between them, so scheme X in version 2
        // with code 123 reads "X 2 123". The version is shown only together with a scheme.
        if (c.scheme && !c.scheme->empty()) {
            p.text(*c.scheme);
            if (c.schemeVersion && !c.schemeVersion->empty()) {
                p.raw(" ");
                p.text(*c.schemeVersion);
            }
            p.raw(" ");
        }
        p.text(c.text);
    }
    if (has(it.originCountry)) {
        sep();
        p.labelColon("Country of origin");
        const std::string_view name = countryName(it.originCountry.text, p.language());
        p.text(name.empty() ? it.originCountry.text : name);
    }
    for (const ItemAttribute& a : capped(it.attributes)) {
        if (!has(a.name) && !has(a.value)) continue;
        sep();
        // The attribute's name comes from the document, so it is written as text in the label
        // colour and does not go through the translation.
        if (has(a.name)) {
            p.raw("<span style=\"color:#555555\">");
            p.text(a.name.text);
            p.raw(":</span> ");
        }
        p.text(a.value.text);
    }
    if (has(l.note)) {
        sep();
        p.labelColon("Note");
        appendEscapedLines(p.out, l.note.text);
    }
    // When only one end is known, the label says which one it is, as in "Period: Period start 1
    // Jan 2024".
    if (has(l.period.start) || has(l.period.end)) {
        sep();
        p.labelColon("Period");
        if (has(l.period.start) && has(l.period.end)) {
            p.period(l.period);
        } else {
            p.label(has(l.period.start) ? "Period start" : "Period end");
            p.raw(" ");
            p.date(has(l.period.start) ? l.period.start.text : l.period.end.text);
        }
    }
    // Allowances come first, then charges. Each list is capped for itself, so one long list does
    // not push out the other.
    for (const auto* list : {&l.allowances, &l.charges})
        for (const LineAllowanceCharge& ac : capped(*list)) {
            sep();
            p.labelColon(ac.charge ? "Charge" : "Allowance");
            // Notes whether a part of this entry has been written, so that blanks stand only
            // between parts, whichever of them are missing.
            bool text = false;
            if (has(ac.reason)) {
                p.text(ac.reason.text);
                text = true;
            }
            if (has(ac.reasonCode)) {
                if (text) p.raw(" ");
                p.raw("<span style=\"color:#555555\">");
                p.text(ac.reasonCode.text);
                p.raw("</span>");
                text = true;
            }
            if (has(ac.percentage)) {
                if (text) p.raw(" ");
                p.number(ac.percentage);
                p.raw("&nbsp;%");
                text = true;
            }
            if (has(ac.amount)) {
                if (text) p.raw(" ");
                // The sign comes from the kind of entry and not from the amount: an allowance of 5
                // in EUR is shown as a minus sign and 5.00.
                p.raw(ac.charge ? "+" : "−");
                p.amount(ac.amount, currency);
            }
        }
    value("Order line", l.orderLineReference);
    if (has(l.objectId)) {
        sep();
        p.labelColon("Object");
        p.identifier(l.objectId);
    }
    value("Accounting reference", l.accountingReference);
    const Price& pr = l.price;
    if (has(pr.baseQuantity)) {
        sep();
        p.labelColon("Base quantity");
        p.number(pr.baseQuantity);
        // The unit's name in the interface language, or its code as written when there is no name
        // for it.
        if (pr.baseQuantity.unit && !pr.baseQuantity.unit->empty()) {
            p.raw(" ");
            const std::string_view u = unitName(*pr.baseQuantity.unit, p.language());
            p.text(u.empty() ? *pr.baseQuantity.unit : u);
        }
    }
    if (has(pr.grossPrice)) {
        sep();
        p.labelColon("Gross price");
        p.amount(pr.grossPrice, currency);
    }
    if (has(pr.discount)) {
        sep();
        p.labelColon("Price discount");
        p.amount(pr.discount, currency);
    }
    // Category S is left out here, so a line that has nothing else to tell gets no details row
    // because of it. The other categories are named.
    if (has(l.vat.category) && l.vat.category.text != "S") {
        sep();
        p.labelColon("VAT category");
        p.code(l.vat.category.text, vatCategoryName(l.vat.category.text, p.language()));
    }
}

// Amounts leave out the currency when it matches the column, so the heading has to name it.
// Nothing is written when the document's currency is unknown.
void currencyUnder(Page& p, std::string_view currency) {
    if (currency.empty()) return;
    p.raw("<br><span style=\"font-weight:normal; font-size:7pt\">");
    p.text(currency);
    p.raw("</span>");
}

// The invoice's lines, read or not (a reading may stop after the first ones).
std::size_t linesInDocument(const Invoice& inv) { return std::max(inv.lineCount, inv.lines.size()); }

// Writes the table of invoice lines and returns how many were listed. The number is bounded by the
// limit and by the lines that were read, and with no lines read there is no table and the result
// is 0.
std::size_t lines(Page& p, const Invoice& inv, std::size_t limit) {
    if (inv.lines.empty()) return 0;
    const std::string_view currency = documentCurrency(inv);
    // The table's head, written again for each part of a long table.
    const std::size_t mark = p.out.size();
    p.raw("<thead><tr style=\"background-color:#dde3ec; font-weight:bold\">"
          "<td width=\"5%\">");
    p.label("No.");
    p.raw("</td><td width=\"37%\">");
    p.label("Description");
    p.raw("</td><td width=\"10%\" align=\"right\">");
    p.label("Quantity");
    p.raw("</td><td width=\"10%\">");
    p.label("Unit");
    p.raw("</td><td width=\"15%\" align=\"right\">");
    p.label("Unit price");
    currencyUnder(p, currency);
    p.raw("</td><td width=\"7%\" align=\"right\">");
    p.label("VAT %");
    p.raw("</td><td width=\"16%\" align=\"right\">");
    p.label("Net amount");
    currencyUnder(p, currency);
    p.raw("</td></tr></thead>");

    // The label helpers can write only to the page, so the head is built there, copied from mark
    // onwards, and cut off again. The copy lets each part of a long table repeat the head without
    // building it anew.
    const std::string head = p.out.substr(mark);
    p.out.resize(mark);
    p.raw("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\" style=\"margin-top:8px\">");
    p.raw(head);

    const std::size_t count = std::min(limit, inv.lines.size());
    std::string details;
    // Qt lays a very long table out several times slower than the same rows
    // in parts, so a long invoice's lines come in tables of kLinesPerPart,
    // each with its head; up to kLongTable lines stay one table.
    constexpr std::size_t kLongTable = 500;
    constexpr std::size_t kLinesPerPart = 200;
    for (std::size_t i = 0; i < count; ++i) {
        // A table of 500 lines stays whole. With 501 lines new tables begin at index 200 and 400,
        // which gives parts of 200, 200 and 101. The test on i keeps the first line from closing
        // the table that was just opened.
        if (count > kLongTable && i > 0 && i % kLinesPerPart == 0) {
            p.raw("</table><table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\">");
            p.raw(head);
        }
        const InvoiceLine& l = inv.lines[i];
        // Taken from the index in the whole invoice, so the alternation runs on across the parts.
        // The details row reuses rowStart and so has the same ground as its main row.
        const bool shaded = i % 2 == 1;
        const std::string_view rowStart = shaded ? "<tr style=\"background-color:#f3f3f3\">" : "<tr>";
        p.raw(rowStart);
        p.raw("<td valign=\"top\">");
        p.text(l.id.text);
        p.raw("</td><td valign=\"top\">");
        p.text(l.item.name.text);
        p.raw("</td><td valign=\"top\" align=\"right\" class=\"n\">");
        if (has(l.quantity)) p.number(l.quantity);
        p.raw("</td><td valign=\"top\">");
        // Tested apart from the quantity: each of the two cells is filled when its own value is
        // there.
        if (l.quantity.unit && !l.quantity.unit->empty()) {
            const std::string_view u = unitName(*l.quantity.unit, p.language());
            p.text(u.empty() ? *l.quantity.unit : u);
        }
        p.raw("</td><td valign=\"top\" align=\"right\" class=\"n\">");
        if (has(l.price.netPrice)) p.amount(l.price.netPrice, currency);
        p.raw("</td><td valign=\"top\" align=\"right\" class=\"n\">");
        // The column shows the rate. A line without one shows its category code instead, so the
        // cell still says how the line is taxed.
        if (has(l.vat.rate)) {
            p.number(l.vat.rate);
        } else if (has(l.vat.category)) {
            p.text(l.vat.category.text);
        }
        p.raw("</td><td valign=\"top\" align=\"right\" class=\"n\">");
        if (has(l.netAmount)) p.amount(l.netAmount, currency);
        p.raw("</td></tr>");

        // The details go to a row of their own, written only when there are any.
        details.clear();
        // lineDetails writes to the page, so the page's text is parked in details while the empty
        // buffer takes its place. The second swap puts both back: the page is whole again and
        // details holds the new text. Nothing is copied, and both calls are needed as a pair, or
        // the page written so far would end up in the buffer.
        std::swap(details, p.out);
        lineDetails(p, l, currency);
        std::swap(details, p.out);
        if (!details.empty()) {
            p.raw(rowStart);
            // One empty cell under the line number and one across the other six columns, to match
            // the seven columns of the head.
            p.raw("<td></td><td colspan=\"6\" style=\"");
            p.raw(kSmallStyle);
            p.raw("; padding-bottom:3px\">");
            // Already escaped when it was written, so it goes in as it stands; a second pass would
            // show the markup as text.
            p.raw(details);
            p.raw("</td></tr>");
        }
    }
    p.raw("</table>");
    // Compares with the lines in the document and not just with those read, so the note also
    // appears when the reading stopped early. With 100 listed and 2500 counted it reads "Only the
    // first 100 of 2500 lines are listed."
    if (const std::size_t all = linesInDocument(inv); count < all) {
        p.raw("<p style=\"margin-top:2px; ");
        p.raw(kSmallStyle);
        p.raw("\">");
        p.text(withArgs(p.tr("Only the first %1 of %2 lines are listed."), std::to_string(count),
                    std::to_string(all)));
        p.raw("</p>");
    }
    return count;
}

void documentAllowances(Page& p, const Invoice& inv, std::string_view currency) {
    if (inv.allowances.empty() && inv.charges.empty()) return;
    p.raw("<p style=\"margin-top:0; margin-bottom:2px; font-weight:bold\">");
    p.label("Allowances and charges");
    p.raw("</p><table width=\"100%\" cellspacing=\"0\" cellpadding=\"1\">");
    // Both kinds share one table, allowances before charges, and each list is capped for itself.
    for (const auto* list : {&inv.allowances, &inv.charges})
        for (const AllowanceCharge& ac : capped(*list)) {
            p.raw("<tr><td valign=\"top\">");
            p.raw("<span style=\"color:#555555\">");
            p.label(ac.charge ? "Charge" : "Allowance");
            p.raw("</span>");
            if (has(ac.reason)) {
                p.raw(" ");
                p.text(ac.reason.text);
            }
            if (has(ac.reasonCode)) {
                p.raw(" <span style=\"color:#555555\">");
                p.text(ac.reasonCode.text);
                p.raw("</span>");
            }
            // A second, smaller line shows what the amount is based on, such as "5 % · Base
            // amount: 200.00". The dot is written only when both values are given.
            if (has(ac.baseAmount) || has(ac.percentage)) {
                p.raw("<br><span style=\"");
                p.raw(kSmallStyle);
                p.raw("\">");
                if (has(ac.percentage)) {
                    p.number(ac.percentage);
                    p.raw("&nbsp;%");
                    if (has(ac.baseAmount)) p.raw(" · ");
                }
                if (has(ac.baseAmount)) {
                    p.labelColon("Base amount");
                    p.amount(ac.baseAmount, currency);
                }
                p.raw("</span>");
            }
            p.raw("</td><td valign=\"top\">");
            if (has(ac.vatCategory)) {
                p.code(ac.vatCategory.text, vatCategoryName(ac.vatCategory.text, p.language()));
            }
            if (has(ac.vatRate)) {
                p.raw(" ");
                p.number(ac.vatRate);
                p.raw("&nbsp;%");
            }
            p.raw("</td><td valign=\"top\" align=\"right\" class=\"n\">");
            if (has(ac.amount)) {
                // The kind of entry gives the sign, as in lineDetails(), so the reader sees
                // whether it lowers or raises the total.
                p.raw(ac.charge ? "+" : "−");
                p.amount(ac.amount, currency);
            }
            p.raw("</td></tr>");
        }
    p.raw("</table>");
}

// One row for each entry of the breakdown, with a second row across all four columns when a reason
// for exemption is given. Nothing, not even the heading, is written for an empty list.
void vatBreakdown(Page& p, const Invoice& inv, std::string_view currency) {
    if (inv.vatBreakdown.empty()) return;
    p.raw("<p style=\"margin-top:6px; margin-bottom:2px; font-weight:bold\">");
    p.label("VAT breakdown");
    p.raw("</p><table width=\"100%\" cellspacing=\"0\" cellpadding=\"1\"><thead>"
          "<tr style=\"background-color:#dde3ec; font-weight:bold\"><td width=\"44%\">");
    p.label("VAT category");
    p.raw("</td><td width=\"12%\" align=\"right\">");
    p.label("Rate");
    p.raw("</td><td width=\"22%\" align=\"right\">");
    p.label("Taxable amount");
    currencyUnder(p, currency);
    p.raw("</td><td width=\"22%\" align=\"right\">");
    p.label("VAT amount");
    currencyUnder(p, currency);
    p.raw("</td></tr></thead>");
    for (const VatBreakdown& b : capped(inv.vatBreakdown)) {
        p.raw("<tr><td>");
        if (has(b.category)) p.code(b.category.text, vatCategoryName(b.category.text, p.language()));
        p.raw("</td><td align=\"right\" class=\"n\">");
        if (has(b.rate)) {
            p.number(b.rate);
            p.raw("&nbsp;%");
        }
        p.raw("</td><td align=\"right\" class=\"n\">");
        if (has(b.taxableAmount)) p.amount(b.taxableAmount, currency);
        p.raw("</td><td align=\"right\" class=\"n\">");
        if (has(b.taxAmount)) p.amount(b.taxAmount, currency);
        p.raw("</td></tr>");
        if (has(b.exemptionReason) || has(b.exemptionReasonCode)) {
            p.raw("<tr><td colspan=\"4\" style=\"");
            p.raw(kSmallStyle);
            p.raw("\">");
            p.labelColon("Exemption reason");
            p.text(b.exemptionReason.text);
            // The code can stand alone: the reason's text is then empty and adds nothing, and the
            // blank is left out as well.
            if (has(b.exemptionReason) && has(b.exemptionReasonCode)) p.raw(" ");
            if (has(b.exemptionReasonCode)) {
                p.raw("<span style=\"color:#555555\">");
                p.text(b.exemptionReasonCode.text);
                p.raw("</span>");
            }
            p.raw("</td></tr>");
        }
    }
    p.raw("</table>");
    // Written after the end of the table, since it is a paragraph of its own. It gets the size of
    // the full list and works out the difference itself.
    moreNotShown(p, inv.vatBreakdown.size());
}

// Sum of lines − allowances + charges = without VAT; + VAT = with VAT;
// − prepaid + rounding = amount due.
void totals(Page& p, const Invoice& inv, std::string_view currency) {
    const Totals& t = inv.totals;
    // One row of the sum: the sign before it, its label and the amount in the invoice. The signs
    // only explain the relation between the rows. Nothing is calculated or compared here; the page
    // shows the amounts as the document gives them.
    struct Step {
        std::string_view op;
        std::string_view label;
        const Amount* amount;
        bool strong;
    };
    const Step steps[] = {
        {"", "Sum of lines", &t.lineTotal, false},
        {"−", "Allowances", &t.allowanceTotal, false},
        {"+", "Charges", &t.chargeTotal, false},
        {"=", "Total without VAT", &t.withoutVat, true},
        {"+", "Total VAT", &t.vatTotal, false},
        {"", "VAT in accounting currency", &t.vatTotalAccounting, false},
        {"=", "Total with VAT", &t.withVat, true},
        {"−", "Prepaid amount", &t.prepaid, false},
        {"+", "Rounding", &t.rounding, false},
    };
    bool any = false;
    // Opens the table with the first amount that exists. The currency stands in a row at the top,
    // because the amounts below leave it out when it is the same.
    auto open = [&]() {
        if (any) return;
        any = true;
        p.raw("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\">");
        if (!currency.empty()) {
            p.raw("<tr><td></td><td></td><td align=\"right\" style=\"color:#555555\">");
            p.text(currency);
            p.raw("</td></tr>");
        }
    };
    for (const Step& s : steps) {
        if (!has(*s.amount)) continue;
        open();
        // Recognised by its address rather than by its label. This amount is in the accounting
        // currency, so it is set smaller, apart from the sum in the document's currency.
        const bool accounting = s.amount == &t.vatTotalAccounting;
        p.raw(accounting ? "<tr style=\"font-size:7.5pt; color:#444444\">" : (s.strong ? "<tr style=\"font-weight:bold\">" : "<tr>"));
        p.raw("<td width=\"6%\">");
        p.raw(s.op);
        p.raw("</td><td>");
        p.label(s.label);
        p.raw("</td><td align=\"right\" class=\"n\">");
        // Written through number(), so it keeps its decimals as given and gets no padding. Its
        // currency is added whenever it has one, because the column heading does not speak for it.
        if (accounting) {
            p.number(*s.amount);
            if (s.amount->currency) {
                p.raw(" ");
                p.text(*s.amount->currency);
            }
        } else {
            p.amount(*s.amount, currency);
        }
        p.raw("</td></tr>");
    }
    if (has(t.payable)) {
        open();
        p.raw("<tr style=\"background-color:#1a3d6d; color:#ffffff; font-weight:bold\"><td>=</td><td style=\"font-size:11pt\">");
        p.label("Amount due");
        p.raw("</td><td align=\"right\" style=\"font-size:13pt; white-space:nowrap\">");
        // Here a negative amount stays white on the dark ground, its sign plain.
        if (t.payable.number) {
            // The currency on the amount itself comes before the document's, both for the padding
            // here and for the code written after the number.
            const std::string_view c = t.payable.currency ? *t.payable.currency : currency;
            // number() would print a negative amount in red, so the formatted value is appended
            // directly. It is built from digits, a sign and separators and needs no escaping: -400
            // in EUR becomes -400.00.
            p.raw(formatNumber(t.payable.text, withMinorUnits(*t.payable.number, c), p.language()));
        } else {
            // An amount without a parsed value goes through the text overload, which tries it
            // again, marks it if it cannot be read and asks for the closing hint.
            p.number(t.payable.text);
        }
        // Unlike the rows above, the amount due shows its currency even when it matches the
        // column.
        const std::string_view c = t.payable.currency ? *t.payable.currency : currency;
        if (!c.empty()) {
            p.raw(" ");
            p.text(c);
        }
        p.raw("</td></tr>");
    }
    if (any) p.raw("</table>");
}

void payment(Page& p, const Invoice& inv) {
    bool any = false;
    auto open = [&]() {
        if (any) return;
        any = true;
        p.raw("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"4\" style=\"margin-top:8px\"><tr>"
              "<td style=\"background-color:#f2f4f7\"><p style=\"margin-top:0; margin-bottom:2px; font-weight:bold\">");
        p.label("Payment");
        p.raw("</p>");
    };
    // One table for the whole block, so that its labels and values line up.
    bool creditorShown = false;
    // The creditor identifier can stand on the invoice and on a direct debit. The invoice's own is
    // shown only when no payment carries one, so the block does not list it twice.
    for (const PaymentInstructions& pi : inv.payments) creditorShown = creditorShown || has(pi.directDebit.creditorId);
    const bool creditor = has(inv.creditorId) && !creditorShown;
    // Must come before open(), so that an invoice with nothing to say on payment gets no empty
    // box.
    if (inv.payments.empty() && !has(inv.dueDate) && !has(inv.paymentTerms) && !creditor) return;
    open();
    Facts f(p, "");
    // The payments follow each other in one table, and f writes a row only for what each of them
    // gives.
    for (const PaymentInstructions& pi : capped(inv.payments)) {
        if (has(pi.meansCode) || has(pi.meansText)) {
            f.row("Payment means");
            bool text = false;
            if (has(pi.meansCode)) {
                p.code(pi.meansCode.text, paymentMeansName(pi.meansCode.text, p.language()));
                text = true;
            }
            // The document's own wording is left out when it equals the name found for the code,
            // since the same words would otherwise stand there twice. When it differs it follows
            // after a dash, or stands alone if there is no code.
            if (has(pi.meansText) &&
                (!has(pi.meansCode) || pi.meansText.text != paymentMeansName(pi.meansCode.text, p.language()))) {
                if (text) p.raw(" – ");
                p.text(pi.meansText.text);
            }
        }
        for (const CreditTransfer& ct : capped(pi.transfers)) {
            if (has(ct.account)) {
                // groupIban returns an account that is no IBAN unchanged. The label below rests on
                // the same shape test, so grouping and label agree.
                const std::string grouped = groupIban(ct.account.text);
                f.row(compactIban(ct.account.text).empty() ? "Account number" : "IBAN");
                p.raw("<b>");
                p.text(grouped);
                p.raw("</b>");
            }
            f.text("BIC", ct.serviceProvider);
            f.text("Account holder", ct.accountName);
        }
        if (has(pi.remittanceInformation)) {
            f.row("Payment reference");
            p.raw("<b>");
            // A reference that passes the check is shown in the +++ form even if the document has
            // the bare digits. Any other reference is shown as written.
            const auto structured = belgianStructuredReference(pi.remittanceInformation.text);
            p.text(structured ? *structured : std::string(pi.remittanceInformation.text));
            p.raw("</b>");
        }
        f.text("Card number", pi.card.number);
        f.text("Card holder", pi.card.holderName);
        f.text("Mandate reference", pi.directDebit.mandateReference);
        f.identifier("Creditor identifier", pi.directDebit.creditorId);
        if (has(pi.directDebit.debitedAccount)) {
            f.row("Debited account");
            // Grouped in fours when it has the shape of an IBAN, otherwise as written.
            p.text(groupIban(pi.directDebit.debitedAccount.text));
        }
    }
    // Comes after all payments and outside their loop, because this identifier belongs to the
    // invoice as a whole.
    if (creditor) f.identifier("Creditor identifier", inv.creditorId);
    f.date("Due date", inv.dueDate);
    if (has(inv.paymentTerms)) {
        f.row("Payment terms");
        appendEscapedLines(p.out, inv.paymentTerms.text);
    }
    // Closed by hand, since the paragraph and the end of the box follow below, while f itself
    // lives until the function returns.
    f.close();
    moreNotShown(p, inv.payments.size());
    if (any) p.raw("</td></tr></table>");
}

void notesAndDocuments(Page& p, const Invoice& inv) {
    bool notes = false;
    for (const Value& n : capped(inv.notes)) {
        if (!has(n)) continue;
        // The heading waits for the first note that has text, so a list of empty notes leaves no
        // heading behind.
        if (!notes) {
            p.raw("<p style=\"margin-top:8px; margin-bottom:2px; font-weight:bold\">");
            p.label("Notes");
            p.raw("</p>");
            notes = true;
        }
        p.raw("<p style=\"margin-top:0; margin-bottom:2px\">");
        appendEscapedLines(p.out, n.text);
        p.raw("</p>");
    }
    moreNotShown(p, inv.notes.size());
    bool docs = false;
    for (const SupportingDocument& d : capped(inv.documents)) {
        // An attachment counts when it has a file name or a type. Without these, and without
        // reference, description or address, the entry has nothing to show and is passed over.
        const bool file = (d.attachment.filename && !d.attachment.filename->empty()) ||
                          (d.attachment.mimeCode && !d.attachment.mimeCode->empty());
        if (!has(d.reference) && !has(d.description) && !has(d.uri) && !file) continue;
        if (!docs) {
            p.raw("<p style=\"margin-top:8px; margin-bottom:2px; font-weight:bold\">");
            p.label("Supporting documents");
            p.raw("</p><table cellspacing=\"0\" cellpadding=\"1\" style=\"");
            p.raw(kSmallStyle);
            p.raw("\">");
            docs = true;
        }
        p.raw("<tr><td style=\"padding-right:8px\">");
        p.text(d.reference.text);
        p.raw("</td><td style=\"padding-right:8px\">");
        appendEscapedLines(p.out, d.description.text);
        p.raw("</td><td>");
        // Notes whether the third cell already holds something. File name, type and address share
        // that cell, with dots only between those that are written.
        bool text = false;
        if (d.attachment.filename && !d.attachment.filename->empty()) {
            p.text(*d.attachment.filename);
            text = true;
        }
        if (d.attachment.mimeCode && !d.attachment.mimeCode->empty()) {
            if (text) p.raw(" · ");
            p.text(*d.attachment.mimeCode);
            text = true;
        }
        if (has(d.uri)) {
            if (text) p.raw(" · ");
            // The address is written as plain text and not as a link.
            p.text(d.uri.text);
        }
        p.raw("</td></tr>");
    }
    if (docs) p.raw("</table>");
    // Follows the end of the table, so the paragraph does not fall between its rows.
    moreNotShown(p, inv.documents.size());
}

void closing(Page& p, const Invoice& inv) {
    // Either value is enough for the paragraph; the break stands only between two of them.
    if (has(inv.customizationId) || has(inv.processType)) {
        p.raw("<p style=\"margin-top:10px; font-size:7pt; color:#666666\">");
        if (has(inv.customizationId)) {
            p.labelColon("Customization");
            p.text(inv.customizationId.text);
        }
        if (has(inv.processType)) {
            if (has(inv.customizationId)) p.raw("<br>");
            p.labelColon("Business process");
            p.text(inv.processType.text);
        }
        p.raw("</p>");
    }
}

void unreadableHint(Page& p) {
    // The flag is complete only after the last number has been written, so both entry points call
    // this behind their amounts. closing() may follow because it writes text only.
    if (!p.unreadableNumber) return;
    p.raw("<p style=\"margin-top:6px; font-size:7.5pt; color:");
    p.raw(kRed);
    p.raw("\">");
    p.label("? Not a number, shown as written.");
    p.raw("</p>");
}

// The shared start of both pages; each entry point writes the closing tags itself. Class n keeps a
// cell from wrapping and is used for numbers, so a blank or sign does not split them over two
// lines.
constexpr std::string_view kBodyStart =
    "<html><head><meta charset=\"utf-8\"><style>.n { white-space: nowrap; }</style></head>"
    "<body style=\"font-family:'DejaVu Sans'; font-size:9pt; color:#000000\">";

} // namespace

// The span covers a constant array and stays valid for the whole run. The page does not check its
// labels against this list.
std::span<const std::string_view> readableHtmlTexts() { return kTexts; }

std::string escapeHtml(std::string_view text) {
    std::string out;
    // An eighth more than the input leaves room for some entities. It is only an estimate, and the
    // string grows if it is too small. Unlike the values on the page, the text is not cut here.
    out.reserve(text.size() + text.size() / 8);
    appendEscaped(out, text);
    return out;
}

std::string formatNumber(std::string_view written, const std::optional<Decimal>& value, Language language) {
    // Without a parsed value the text comes back as written and unescaped, so a caller that puts
    // it into HTML must escape it.
    if (!value) return std::string(written);
    const std::string plain = value->toString();
    // English uses a comma between groups and a decimal point; the other languages use them the
    // other way round.
    const char group = language == Language::En ? ',' : '.';
    const char point = language == Language::En ? '.' : ',';
    // The minus sign is stepped over so that it does not count as a digit. For -1234567.50 start
    // is 1, dot is 8 and the integer part has 7 digits.
    const std::size_t start = (!plain.empty() && plain[0] == '-') ? 1 : 0;
    std::size_t dot = plain.find('.');
    // A whole number has no point; its integer part then reaches to the end and the decimals below
    // are skipped.
    if (dot == std::string::npos) dot = plain.size();
    std::string out;
    out.reserve(plain.size() + plain.size() / 3 + 1);
    out.append(plain, 0, start);
    const std::size_t intLength = dot - start;
    for (std::size_t i = 0; i < intLength; ++i) {
        // A separator goes in when the digits still to come are a multiple of three. With 7 digits
        // that is before index 1 and index 4, so the example reads -1,234,567.50 in English and
        // -1.234.567,50 otherwise. The test on i keeps 123456 from starting with a separator.
        if (i > 0 && (intLength - i) % 3 == 0) out.push_back(group);
        out.push_back(plain[start + i]);
    }
    if (dot < plain.size()) {
        // The decimals are copied as they are, trailing zeros included and without grouping, so
        // padding added before the call stays visible.
        out.push_back(point);
        out.append(plain, dot + 1, std::string::npos);
    }
    return out;
}

std::string formatDate(std::string_view written, Language language) {
    // Only the exact form YYYY-MM-DD is reformatted. The length comes first, so the index reads
    // after it stay within the text. Anything else, such as a date with a time or zone behind it,
    // goes back as written and is not guessed at.
    if (written.size() != 10 || written[4] != '-' || written[7] != '-' || !digits(written.substr(0, 4)) ||
        !digits(written.substr(5, 2)) || !digits(written.substr(8, 2)))
        return std::string(written);
    const int year = toInt(written.substr(0, 4));
    const int month = toInt(written.substr(5, 2));
    const int day = toInt(written.substr(8, 2));
    // The month has to be checked before it is used as an index into kDays and kMonths.
    if (month < 1 || month > 12 || day < 1) return std::string(written);
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The Gregorian rule: 2000 and 2024 are leap years, 1900 is not. The table gives February 29
    // days, and the next test takes the last one away in other years, so 2023-02-29 is returned as
    // written.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kDays[month - 1] || (month == 2 && day == 29 && !leap)) return std::string(written);

    // The day loses its leading zero, and German puts a point after it: 2024-03-05 becomes "5 Mar
    // 2024" in English and "5. März 2024" in German.
    std::string out = std::to_string(day);
    if (language == Language::De) out.push_back('.');
    out.push_back(' ');
    // The number of the Language enumerator picks the row, so the rows of kMonths must stand in
    // the order of the enumerators, and a new language needs a row of its own.
    out.append(kMonths[static_cast<std::size_t>(language)][static_cast<std::size_t>(month - 1)]);
    out.push_back(' ');
    // Copied from the text and not from the parsed number, which would drop leading zeros.
    out.append(written.substr(0, 4));
    return out;
}

std::string groupIban(std::string_view account) {
    const std::string compact = compactIban(account);
    // Not the shape of an IBAN, so the account is returned as it was, blanks included.
    if (compact.empty()) return std::string(account);
    std::string out;
    out.reserve(compact.size() + compact.size() / 4);
    for (std::size_t i = 0; i < compact.size(); ++i) {
        // The blanks of the input are already gone, so the groups come out the same however it was
        // written. Sixteen characters give four groups of four; eighteen give four groups and one
        // of two.
        if (i > 0 && i % 4 == 0) out.push_back(' ');
        out.push_back(compact[i]);
    }
    return out;
}

std::optional<std::string> belgianStructuredReference(std::string_view reference) {
    // The twelve digits, written bare or in the +++…/…/…+++ (or ***) form.
    std::string_view r = reference;
    // Removes the mark when it stands at both ends. The text must be at least twice as long as the
    // mark, so that the same characters cannot serve as start and end: "++++" is not taken as
    // framed.
    auto strip = [&](std::string_view mark) {
        if (r.size() >= 2 * mark.size() && r.substr(0, mark.size()) == mark &&
            r.substr(r.size() - mark.size()) == mark) {
            r = r.substr(mark.size(), r.size() - 2 * mark.size());
            return true;
        }
        return false;
    };
    // The second form is tried only when the first did not match, so one frame at the most is
    // removed. The lambda changes r, which the loop below then reads.
    const bool framed = strip("+++") || strip("***");
    std::string d;
    for (char c : r) {
        if (c >= '0' && c <= '9') {
            // Slashes and blanks are passed over only inside a frame, and their positions are not
            // checked. In a bare reference any character other than a digit means that it is not
            // of this kind, so ordinary text is not mistaken for one.
            d.push_back(c);
        } else if (!(framed && (c == '/' || c == ' '))) {
            return std::nullopt;
        }
    }
    if (d.size() != 12) return std::nullopt;
    std::uint64_t base = 0;
    // The first ten digits form the base. Ten digits can exceed 32 bits, hence the 64-bit type.
    for (std::size_t i = 0; i < 10; ++i) base = base * 10 + static_cast<std::uint64_t>(d[i] - '0');
    // The last two digits must equal the base modulo 97, with 97 written in place of 0. For
    // 123456789002 the base 1234567890 leaves 2, which matches 02, and the result is
    // +++123/4567/89002+++. A base of 97 leaves 0 and so needs 97.
    std::uint64_t check = base % 97;
    if (check == 0) check = 97;
    if (check != static_cast<std::uint64_t>(toInt(std::string_view(d).substr(10, 2)))) return std::nullopt;
    return "+++" + d.substr(0, 3) + "/" + d.substr(3, 4) + "/" + d.substr(7, 5) + "+++";
}

// Builds the page of an invoice and reports how many lines it has and how many were listed. The
// sections go from the parties and references through the lines to the totals, the payment and the
// notes.
ReadableHtml invoiceHtml(const Invoice& invoice, const HtmlOptions& options) {
    ReadableHtml result;
    // Set before the test of the format, so it is filled for every invoice.
    result.lineCount = linesInDocument(invoice);
    Page p(options);
    // Used only to reserve memory for the page; lines() works out its own count.
    const std::size_t listed = std::min(options.lineLimit, invoice.lines.size());
    // About 1.2 kB per listed line and a few kB around them.
    p.out.reserve(8192 + listed * 1200);
    p.raw(kBodyStart);
    // An invoice that is not UBL gives a page with an empty body, and the footer and the number of
    // listed lines keep their defaults.
    if (invoice.isUbl()) {
        const std::string titleText = title(p, invoice);
        result.footer = titleText;
        // The footer is plain text and not HTML: the number is added without escaping or cutting.
        if (has(invoice.number)) result.footer.append(" ").append(invoice.number.text);
        const std::string_view currency = documentCurrency(invoice);

        header(p, invoice, titleText);
        otherParties(p, invoice);
        references(p, invoice);
        result.linesListed = lines(p, invoice, options.lineLimit);

        // The left column is needed only when it has something to hold.
        const bool left = !invoice.allowances.empty() || !invoice.charges.empty() || !invoice.vatBreakdown.empty();
        p.raw("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" style=\"margin-top:10px\"><tr>");
        if (left) {
            p.raw("<td width=\"52%\" valign=\"top\">");
            documentAllowances(p, invoice, currency);
            vatBreakdown(p, invoice, currency);
            p.raw("</td><td width=\"3%\"></td>");
        } else {
            // An empty cell as wide as the two cells of the other branch together, 52 and 3 per
            // cent, so the totals keep their place on the right.
            p.raw("<td width=\"55%\"></td>");
        }
        p.raw("<td width=\"45%\" valign=\"top\">");
        totals(p, invoice, currency);
        p.raw("</td></tr></table>");

        payment(p, invoice);
        notesAndDocuments(p, invoice);
        // After the last part that can write a number, and before the closing identifiers.
        unreadableHint(p);
        closing(p, invoice);
    }
    p.raw("</body></html>");
    // Moved, not copied, so the page must not be written to after this.
    result.html = std::move(p.out);
    return result;
}

// Builds the page of a VAT consignment: the heading, the two parties, the key facts, the grid
// amounts and a table of the separate declarations. The last two are left out when their lists are
// empty, and the list sizes are not capped here.
ReadableHtml declarationHtml(const VatConsignmentView& declaration, const HtmlOptions& options) {
    ReadableHtml result;
    Page p(options);
    p.out.reserve(8192 + declaration.declarations.size() * 600);
    p.raw(kBodyStart);

    // Reads one numbered field and gives an empty view when it was not filled, so the code below
    // needs a single test for both cases. The view points into the declaration, and the number
    // must be a valid index.
    auto edit = [&](int n) -> std::string_view {
        const auto& e = declaration.edit[static_cast<std::size_t>(n)];
        return e ? std::string_view(*e) : std::string_view();
    };
    // The period in words: "Quarter 3" or "Month 7".
    std::string period;
    // The caption tells what the value counts and is compared with the exact Dutch captions, colon
    // included. Under any other caption the value is used without a word before it.
    if (declaration.periodValue && !declaration.periodValue->empty()) {
        if (declaration.periodCaption == "Kwartaal:") {
            period = p.tr("Quarter") + " " + *declaration.periodValue;
        } else if (declaration.periodCaption == "Maand:") {
            period = p.tr("Month") + " " + *declaration.periodValue;
        } else {
            period = *declaration.periodValue;
        }
    }
    const std::string year = declaration.year ? *declaration.year : std::string();

    // Plain text such as "VAT declaration Quarter 3 2024"; period and year are added only when
    // known.
    result.footer = p.tr("VAT declaration");
    if (!period.empty()) result.footer.append(" ").append(period);
    if (!year.empty()) result.footer.append(" ").append(year);

    p.raw("<p style=\"margin-top:0; margin-bottom:6px; font-size:17pt; font-weight:bold; color:#1a3d6d\">");
    p.label("Periodic VAT declaration");
    p.raw("</p>");

    // Declarant (edits 1–5) and representative (edits 6–10) side by side.
    auto partyBlock = [&](std::string_view heading, int name, int street, int postcode, int city, int id,
                          std::string_view idLabel) {
        // Checks the five fields first, so a declaration without a representative shows no heading
        // for one while its half of the layout stays in place.
        if (edit(name).empty() && edit(street).empty() && edit(postcode).empty() && edit(city).empty() &&
            edit(id).empty())
            return;
        p.raw("<p style=\"margin-top:0; margin-bottom:2px; font-size:7.5pt; color:#555555; font-weight:bold\">");
        p.label(heading);
        p.raw("</p><p style=\"margin-top:0; margin-bottom:0\">");
        if (!edit(name).empty()) {
            p.raw("<span style=\"font-size:12pt; font-weight:bold\">");
            p.text(edit(name));
            p.raw("</span><br>");
        }
        if (!edit(street).empty()) {
            p.text(edit(street));
            p.raw("<br>");
        }
        // Post code and city on one line, with a blank only between two values that are both
        // there.
        if (!edit(postcode).empty() || !edit(city).empty()) {
            p.text(edit(postcode));
            if (!edit(postcode).empty() && !edit(city).empty()) p.raw(" ");
            p.text(edit(city));
            p.raw("<br>");
        }
        if (!edit(id).empty()) {
            p.labelColon(idLabel);
            p.text(edit(id));
        }
        p.raw("</p>");
    };
    p.raw("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr><td width=\"50%\" valign=\"top\">");
    partyBlock("Declarant", 1, 2, 3, 4, 5, "VAT number");
    p.raw("</td><td width=\"50%\" valign=\"top\">");
    partyBlock("Representative", 6, 7, 8, 9, 10, "Representative ID");
    p.raw("</td></tr></table>");

    {
        // The braces around this block end the life of f, and with it the table, before the next
        // tables are written. No close() is needed for that.
        Facts f(p, "style=\"margin-top:8px\"");
        if (declaration.taxCategoryCaption) {
            std::string_view ref = *declaration.taxCategoryCaption;
            constexpr std::string_view kPrefix = "Document Reference: ";
            // The fixed words are taken off because the row has its own label: "Document
            // Reference: ABC" shows as ABC. A shorter text compares unequal and is left as it is,
            // and one that holds only the prefix gives no row.
            if (ref.substr(0, kPrefix.size()) == kPrefix) ref.remove_prefix(kPrefix.size());
            if (!ref.empty()) {
                f.row("Reference");
                p.text(ref);
            }
        }
        if (declaration.periodValue && !declaration.periodValue->empty()) {
            f.row(declaration.periodCaption == "Maand:" ? "Month" : "Quarter");
            p.text(*declaration.periodValue);
        }
        if (!year.empty()) {
            f.row("Year");
            p.text(year);
        }
        // The three yes or no rows are written in every case, so this table always exists.
        f.row("Client listing nil");
        p.label(declaration.clientListingNil ? "Yes" : "No");
        f.row("Restitution requested");
        p.label(declaration.restitution ? "Yes" : "No");
        f.row("Payment forms attached");
        p.label(declaration.payment ? "Yes" : "No");
    }

    if (!declaration.amounts.empty()) {
        p.raw("<table cellspacing=\"0\" cellpadding=\"2\" style=\"margin-top:8px\" width=\"40%\"><thead>"
              "<tr style=\"background-color:#dde3ec; font-weight:bold\"><td>");
        p.label("Grid");
        p.raw("</td><td align=\"right\" class=\"n\">");
        p.label("Amount");
        p.raw("</td></tr></thead>");
        bool shaded = false;
        for (const auto& [grid, amount] : declaration.amounts) {
            p.raw(shaded ? "<tr style=\"background-color:#f3f3f3\"><td>" : "<tr><td>");
            shaded = !shaded;
            p.text(grid);
            p.raw("</td><td align=\"right\" class=\"n\">");
            // An empty amount leaves its cell blank. It is kept away from number(), so a grid
            // without a value does not count as an unreadable one.
            if (!amount.empty()) p.number(amount);
            p.raw("</td></tr>");
        }
        p.raw("</table>");
    }

    if (!declaration.declarations.empty()) {
        p.raw("<p style=\"margin-top:10px; margin-bottom:2px; font-weight:bold\">");
        p.label("Declarations");
        p.raw("</p><table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\"><thead>"
              "<tr style=\"background-color:#dde3ec; font-weight:bold\">");
        // Headings and widths of the nine columns, adding up to 100 per cent. Their order must
        // match the list of column numbers in the loop below, which fills the cells without
        // looking at the headings.
        const std::pair<std::string_view, std::string_view> heads[] = {
            {"No.", "4%"},          {"VAT number", "14%"},           {"Declarant", "18%"},
            {"Period", "10%"},      {"Year", "7%"},                  {"Client listing", "12%"},
            {"Restitution requested", "12%"}, {"Payment forms attached", "12%"}, {"Reference", "11%"}};
        for (const auto& [h, width] : heads) {
            p.raw("<td width=\"");
            p.raw(width);
            p.raw("\">");
            p.label(h);
            p.raw("</td>");
        }
        p.raw("</tr></thead>");
        bool shaded = false;
        for (const VatDeclarationRow& row : declaration.declarations) {
            const std::string_view rowStart = shaded ? "<tr style=\"background-color:#f3f3f3\">" : "<tr>";
            shaded = !shaded;
            p.raw(rowStart);
            // The value -1 is no column of the row: it marks the place of the period, which is put
            // together from two columns. It stands fourth, under the heading "Period".
            for (int c : {kVatSeqColumn, kVatVatNumberColumn, kVatNameColumn, -1, kVatYearColumn,
                          kVatClientListingColumn, kVatRestitutionColumn, kVatPaymentColumn, kVatReferenceColumn}) {
                // Numbers and years never break inside.
                p.raw(c == kVatVatNumberColumn || c == kVatYearColumn ? "<td valign=\"top\" class=\"n\">"
                                                                    : "<td valign=\"top\">");
                if (c == -1) {
                    // The quarter is taken when it is filled, otherwise the month. With neither
                    // the cell stays empty.
                    if (!row.cell(kVatQuarterColumn).empty()) {
                        p.label("Quarter");
                        p.raw(" ");
                        p.text(row.cell(kVatQuarterColumn));
                    } else if (!row.cell(kVatMonthColumn).empty()) {
                        p.label("Month");
                        p.raw(" ");
                        p.text(row.cell(kVatMonthColumn));
                    }
                } else if (c == kVatClientListingColumn || c == kVatRestitutionColumn || c == kVatPaymentColumn) {
                    // Only the exact words YES and NO are translated; any other content is shown
                    // as written.
                    const std::string_view v = row.cell(c);
                    if (v == "YES") {
                        p.label("Yes");
                    } else if (v == "NO") {
                        p.label("No");
                    } else {
                        p.text(v);
                    }
                } else {
                    p.text(row.cell(c));
                }
                p.raw("</td>");
            }
            p.raw("</tr>");
            // The grid amounts the declaration gives, in a row below.
            bool any = false;
            // Walks all grid columns from the first to the last. Both ends are included, and
            // kVatColumnTitles must have an entry under each of these numbers.
            for (int c = kVatFirstGridColumn; c <= kVatLastGridColumn; ++c) {
                const std::string_view v = row.cell(c);
                if (v.empty()) continue;
                // The second row is opened by the first grid that has a value, so a declaration
                // without amounts gets none. It has an empty cell and one across the other eight
                // columns, in the colour of the main row; later grids only add a separator.
                if (!any) {
                    p.raw(rowStart);
                    p.raw("<td></td><td colspan=\"8\" style=\"");
                    p.raw(kSmallStyle);
                    p.raw("\">");
                    any = true;
                } else {
                    p.raw(" &nbsp;·&nbsp; ");
                }
                p.raw("<span style=\"color:#555555\">");
                // The column's title serves as the label and is not translated.
                p.text(kVatColumnTitles[static_cast<std::size_t>(c)]);
                p.raw(":</span> ");
                p.number(v);
            }
            if (any) p.raw("</td></tr>");
        }
        p.raw("</table>");
    }
    // Follows both tables with amounts, as either can have set the flag.
    unreadableHint(p);
    p.raw("</body></html>");
    result.html = std::move(p.out);
    return result;
}

} // namespace kivora
