#pragma once
// Party field edits: finishing one of the ten party boxes of the Identity tab
// rewrites (or, for an emptied VAT number, deletes) lines of that party's
// section in the document text. The edits work on lines, not on the XML: they
// expect the party's opening tag alone on its line and each edited element on
// a line of its own.

#include "documents/DocumentText.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kivora {

enum class Party { Supplier, Customer };
enum class PartyField { Name, Street, PostalZone, City, VatNumber };

// What box EditN (1 to 10) edits.
struct PartyBox {
    Party party;
    PartyField field;
};
std::optional<PartyBox> partyBoxOf(int editNumber);

// Shown when a box's line cannot be found. Dutch, never translated; one CR
// between its two sentences.
extern const char* const kPartyEditMessage;

// A party's section: the lines after its opening line, up to the closing line
// (not included) or, without one, to the end of the text.
struct PartySection {
    std::size_t opening = 0;  // the opening tag's line
    std::size_t first = 0;    // opening + 1
    std::size_t end = 0;      // the closing tag's line, or the line count
};

// The opening line is the first line that, stripped of bytes below 33 at both
// ends and upper-cased, is the bare opening tag; the closing line likewise the
// first later line that is the bare closing tag.
std::optional<PartySection> findPartySection(const DocumentText& text, Party party);

// The first line in [from, end) that contains the keyword (upper-cased test).
std::optional<std::size_t> findElementLine(const DocumentText& text, std::size_t from, std::size_t end,
                                           std::string_view upperKeyword);

// Eight blanks, "<cbc:" element ">", the text escaped for XML, "</cbc:" element ">".
std::string elementLine(std::string_view element, std::string_view text);

// A typed VAT number: every "." and blank removed, ASCII letters upper-cased.
std::string normaliseVatNumber(std::string_view text);

// The company-ID lines written for a normalised VAT number V: eight blanks,
// <cbc:CompanyID schemeID="PP:VAT"> with PP the first two bytes of V, then the
// content and </cbc:CompanyID>. The long form holds V; the short form V from
// its third byte on, at most 99 bytes. A multi-byte character is never cut in
// two: the prefix takes the whole character, the short form stops before it.
std::string companyIdLongForm(std::string_view vat);
std::string companyIdShortForm(std::string_view vat);

struct PartyEditResult {
    bool complete = false;  // every line the box writes was found (otherwise the message is due)
    bool changed = false;   // the document text now differs from before
};

// Name, street, postal zone or city of a party: the element line in the
// party's section is replaced by the built line; the name also rewrites every
// registration-name line after it in the section.
PartyEditResult editPartyLine(DocumentText& text, Party party, PartyField field, std::string_view boxText);

// The supplier's VAT number (already normalised): its first company-ID line in
// the long form, or deleted when the number is empty.
PartyEditResult editSupplierVatNumber(DocumentText& text, std::string_view vat);

// The customer's VAT number (already normalised): the first company-ID line in
// the long form and the next one in the short form, each deleted when the
// number is empty. The first line stays rewritten when the second is missing.
PartyEditResult editCustomerVatNumber(DocumentText& text, std::string_view vat);

// Box EditN with its text (a VAT box's text normalised by the caller).
PartyEditResult editPartyBox(DocumentText& text, int editNumber, std::string_view boxText);

} // namespace kivora
