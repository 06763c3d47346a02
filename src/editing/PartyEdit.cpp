#include "editing/PartyEdit.h"

#include "base/Ascii.h"
#include "base/Utf8.h"
#include "editing/XmlEscape.h"

#include <algorithm>

namespace kivora {

const char* const kPartyEditMessage =
    "Door de opmaak van het UBL/PePPoL document is het niet mogelijk om deze waarde te veranderen.\r"
    "Dit zal in een toekomstige update wel mogelijk zijn.";

namespace {

// The first `count` bytes of text, taking in the rest of a character they cut.
std::size_t prefixEnd(std::string_view text, std::size_t count) {
    std::size_t end = std::min(count, text.size());
    while (end < text.size() && utf8::isContinuation(text[end])) ++end;
    return end;
}

// At most `count` bytes of text from `start`, stopping before a character they would cut.
std::string_view boundedPiece(std::string_view text, std::size_t start, std::size_t count) {
    if (start >= text.size()) return {};
    std::size_t end = std::min(text.size(), start + count);
    while (end > start && end < text.size() && utf8::isContinuation(text[end])) --end;
    return text.substr(start, end - start);
}

std::string companyIdLine(std::string_view vat, std::string_view content) {
    const std::string_view prefix = vat.substr(0, prefixEnd(vat, 2));
    return "        <cbc:CompanyID schemeID=\"" + escapeXmlAttribute(prefix) + ":VAT\">" + escapeXmlText(content) +
           "</cbc:CompanyID>";
}

void setLine(DocumentText& text, std::size_t index, std::string line, PartyEditResult& result) {
    if (text.line(index) == line) return;
    text.replace(index, std::move(line));
    result.changed = true;
}

struct Tags {
    const char* opening;
    const char* closing;
};

Tags partyTags(Party party) {
    if (party == Party::Supplier) return {"<CAC:ACCOUNTINGSUPPLIERPARTY>", "</CAC:ACCOUNTINGSUPPLIERPARTY>"};
    return {"<CAC:ACCOUNTINGCUSTOMERPARTY>", "</CAC:ACCOUNTINGCUSTOMERPARTY>"};
}

struct FieldLine {
    const char* keyword;  // searched upper-cased
    const char* element;  // written
};

FieldLine fieldLine(PartyField field) {
    switch (field) {
    case PartyField::Name: return {"<CBC:NAME>", "Name"};
    case PartyField::Street: return {"<CBC:STREETNAME>", "StreetName"};
    case PartyField::PostalZone: return {"<CBC:POSTALZONE>", "PostalZone"};
    case PartyField::City: return {"<CBC:CITYNAME>", "CityName"};
    case PartyField::VatNumber: break;
    }
    return {"CBC:COMPANYID>", "CompanyID"};
}

const char* const kCompanyIdKeyword = "CBC:COMPANYID>";
const char* const kRegistrationNameKeyword = "<CBC:REGISTRATIONNAME>";

} // namespace

std::optional<PartyBox> partyBoxOf(int editNumber) {
    if (editNumber < 1 || editNumber > 10) return std::nullopt;
    const Party party = editNumber <= 5 ? Party::Supplier : Party::Customer;
    static const PartyField fields[] = {PartyField::Name, PartyField::Street, PartyField::PostalZone, PartyField::City,
                                        PartyField::VatNumber};
    return PartyBox{party, fields[(editNumber - 1) % 5]};
}

std::optional<PartySection> findPartySection(const DocumentText& text, Party party) {
    const Tags tags = partyTags(party);
    const std::size_t n = text.count();
    for (std::size_t i = 0; i < n; ++i) {
        if (!upperEquals(trimControl(text.line(i)), tags.opening)) continue;
        PartySection section{i, i + 1, n};
        for (std::size_t j = i + 1; j < n; ++j)
            if (upperEquals(trimControl(text.line(j)), tags.closing)) {
                section.end = j;
                break;
            }
        return section;
    }
    return std::nullopt;
}

std::optional<std::size_t> findElementLine(const DocumentText& text, std::size_t from, std::size_t end,
                                           std::string_view upperKeyword) {
    end = std::min(end, text.count());
    for (std::size_t i = from; i < end; ++i)
        if (upperContains(text.line(i), upperKeyword)) return i;
    return std::nullopt;
}

std::string elementLine(std::string_view element, std::string_view text) {
    std::string line = "        <cbc:";
    line += element;
    line += '>';
    line += escapeXmlText(text);
    line += "</cbc:";
    line += element;
    line += '>';
    return line;
}

std::string normaliseVatNumber(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
        if (c != '.' && c != ' ') out += upperAscii(c);
    return out;
}

std::string companyIdLongForm(std::string_view vat) { return companyIdLine(vat, vat); }

std::string companyIdShortForm(std::string_view vat) {
    return companyIdLine(vat, boundedPiece(vat, prefixEnd(vat, 2), 99));
}

PartyEditResult editPartyLine(DocumentText& text, Party party, PartyField field, std::string_view boxText) {
    PartyEditResult result;
    const auto section = findPartySection(text, party);
    if (!section) return result;
    const FieldLine what = fieldLine(field);
    const auto line = findElementLine(text, section->first, section->end, what.keyword);
    if (!line) return result;
    setLine(text, *line, elementLine(what.element, boxText), result);
    if (field == PartyField::Name) {
        const std::string registration = elementLine("RegistrationName", boxText);
        for (std::size_t i = *line + 1; i < section->end; ++i)
            if (upperContains(text.line(i), kRegistrationNameKeyword)) setLine(text, i, registration, result);
    }
    result.complete = true;
    return result;
}

PartyEditResult editSupplierVatNumber(DocumentText& text, std::string_view vat) {
    PartyEditResult result;
    const auto section = findPartySection(text, Party::Supplier);
    if (!section) return result;
    const auto line = findElementLine(text, section->first, section->end, kCompanyIdKeyword);
    if (!line) return result;
    if (vat.empty()) {
        text.remove(*line);
        result.changed = true;
    } else {
        setLine(text, *line, companyIdLongForm(vat), result);
    }
    result.complete = true;
    return result;
}

PartyEditResult editCustomerVatNumber(DocumentText& text, std::string_view vat) {
    PartyEditResult result;
    const auto section = findPartySection(text, Party::Customer);
    if (!section) return result;
    std::size_t end = section->end;
    const auto first = findElementLine(text, section->first, end, kCompanyIdKeyword);
    if (!first) return result;
    std::size_t next = *first;
    if (vat.empty()) {
        text.remove(*first);
        result.changed = true;
        --end;  // the section's later lines moved up by one
    } else {
        setLine(text, *first, companyIdLongForm(vat), result);
        ++next;
    }
    const auto second = findElementLine(text, next, end, kCompanyIdKeyword);
    if (!second) return result;
    if (vat.empty()) {
        text.remove(*second);
        result.changed = true;
    } else {
        setLine(text, *second, companyIdShortForm(vat), result);
    }
    result.complete = true;
    return result;
}

PartyEditResult editPartyBox(DocumentText& text, int editNumber, std::string_view boxText) {
    const auto box = partyBoxOf(editNumber);
    if (!box) return {};
    if (box->field != PartyField::VatNumber) return editPartyLine(text, box->party, box->field, boxText);
    return box->party == Party::Supplier ? editSupplierVatNumber(text, boxText) : editCustomerVatNumber(text, boxText);
}

} // namespace kivora
