#pragma once
// Party field edits: a party box of the Identity tab that the user changed
// writes its new text back into the element its shown value was read from,
// and nowhere else. A box left as it was shown writes nothing.
//
// The party is found in the document text by its element (any prefix, any
// indentation); the elements below it are found by their place in the party
// (Party/PartyName/Name, Party/PostalAddress/StreetName, …). An element can be
// rewritten when its text content stands on one line without markup in it.

#include "documents/DocumentText.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivora {

enum class Party { Supplier, Customer };
enum class PartyField { Name, Street, PostalZone, City, VatNumber };

// What box EditN (1 to 10) edits.
struct PartyBox {
    Party party;
    PartyField field;
};
std::optional<PartyBox> partyBoxOf(int editNumber);

// Shown (translated) when a changed box could not be written.
extern const char* const kPartyNotWritten;
// Shown when a changed street box changed more than one of the parts it shows.
// The language files cannot hold a semicolon in a text, so its two halves are
// translated apart and joined by "; ".
extern const char* const kPartyAddressParts;
extern const char* const kPartyAddressPartsWhat;  // "This address is made of several parts"
extern const char* const kPartyAddressPartsHow;   // "change one part at a time."

// A typed VAT number as written: kept as typed, with every blank (space, tab) removed.
std::string normaliseVatNumber(std::string_view text);

// One element below a party whose text can be rewritten in place.
struct PartyValue {
    std::string element;  // local name ("StreetName")
    std::size_t line = 0;
    std::size_t begin = 0;  // the content's bytes in the line
    std::size_t end = 0;
    std::string value;  // the content as UTF-8, references resolved
};

// The places of a party's values in the text, found in one scan of the party's element.
struct PartyPlaces {
    bool found = false;                      // the party's element was found
    std::optional<PartyValue> name;          // the last Party/PartyName/Name
    bool nameElementPresent = false;         // a PartyName/Name exists (rewritable or not)
    std::vector<PartyValue> street;          // StreetName, AdditionalStreetName, BuildingNumber in order
    bool streetNotRewritable = false;        // one of the street parts spans lines or holds markup
    std::optional<PartyValue> postalZone;    // Party/PostalAddress/PostalZone
    std::optional<PartyValue> city;          // Party/PostalAddress/CityName
    std::optional<PartyValue> companyId;     // the last Party/PartyTaxScheme/CompanyID
    std::vector<PartyValue> registrationNames;  // Party/PartyLegalEntity/RegistrationName
};
PartyPlaces findPartyPlaces(const DocumentText& text, Party party);

enum class PartyEditOutcome {
    Unchanged,      // the box holds what it showed: nothing written
    Written,        // the change is in the text
    PlaceNotFound,  // the element to write was not found (or cannot be rewritten in place)
    SeveralParts,   // a street built from several parts with more than one part changed
};

// Box EditN: `shown` is the text the box showed, `typed` the text it holds now
// (a VAT box's already normalised). Unchanged when they are equal.
PartyEditOutcome editPartyBox(DocumentText& text, int editNumber, std::string_view shown, std::string_view typed);

} // namespace kivora
