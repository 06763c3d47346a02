#pragma once
// The readable invoice as HTML: what a paper invoice shows, built from the
// EN 16931 model (and for a VAT declaration from its reading), in the subset
// of HTML and CSS that Qt's rich text layout understands (tables with <thead>
// header rows, which it repeats on every page). Every text taken from the
// document is escaped. A term the document lacks is not shown at all.
//
// Labels go through the interface language's translation; numbers and dates
// are written in that language's way (1,234.56 in English; 1.234,56 in Dutch,
// French and German), code values by their names from the code lists.

#include "documents/UblReader.h"  // Translate
#include "documents/VatReader.h"
#include "invoice/CodeLists.h"
#include "invoice/Decimal.h"
#include "invoice/Invoice.h"

#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kivora {

struct HtmlOptions {
    Language language = Language::En;  // numbers, dates and code names
    Translate translate;               // labels; empty: English
    // Invoice lines listed; the first page shown at once lists the first 100.
    std::size_t lineLimit = std::numeric_limits<std::size_t>::max();
    // When lineLimit leaves lines out, only this many are listed: such a first
    // page is laid out again whole anyway, so it need not reach past a page or two.
    std::size_t linesWhenCut = std::numeric_limits<std::size_t>::max();
};

struct ReadableHtml {
    std::string html;
    // The running text of each page's footer ("Invoice INV-12"), translated,
    // unescaped; the page numbers are added by the layout.
    std::string footer;
    std::size_t linesListed = 0;  // invoice lines in html
    std::size_t lineCount = 0;    // invoice lines in the document
};

ReadableHtml invoiceHtml(const Invoice& invoice, const HtmlOptions& options);
ReadableHtml declarationHtml(const VatConsignmentView& declaration, const HtmlOptions& options);

// Text made safe for HTML element content and attribute values (& < > " ').
std::string escapeHtml(std::string_view text);

// An amount (or any number) as the interface language writes it, its scale
// kept ("1234.5" → "1,234.5" / "1.234,5"; "-3.00" → "-3.00" / "-3,00"); the
// text as written when it is not a number.
std::string formatNumber(std::string_view written, const std::optional<Decimal>& value, Language language);

// An ISO date (YYYY-MM-DD) in the language's one date form; anything else as written.
std::string formatDate(std::string_view written, Language language);

// An IBAN in groups of four ("BE71 0961 2345 6769"); other account numbers as written.
std::string groupIban(std::string_view account);

// A Belgian structured payment reference (12 digits whose last two are the
// first ten's remainder by 97, 97 for a remainder of 0) as +++123/4567/89012+++;
// nothing for any other text.
std::optional<std::string> belgianStructuredReference(std::string_view reference);

// Every English label the readable pages may pass to HtmlOptions::translate
// (the language files carry a translation of each).
std::span<const std::string_view> readableHtmlTexts();

} // namespace kivora
