#pragma once
// Interpretation of a periodic VAT declaration (root VATConsignment) from the
// captions of its node tree: the representative and the first declarant, the
// representative reference, the first declaration's period, grid amounts and
// flags, and one row per declaration for the declarations grid. The reader
// touches no widget; TForm1::ToonVATConsignmentGegevens applies its result.

#include "documents/MemoLines.h"
#include "documents/XmlTree.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kivora {

// The declarations grid: 42 columns.
inline constexpr int kVatColumns = 42;
inline constexpr int kVatSeqColumn = 0;
inline constexpr int kVatVatNumberColumn = 1;
inline constexpr int kVatNameColumn = 2;
inline constexpr int kVatStreetColumn = 3;
inline constexpr int kVatPostcodeColumn = 4;
inline constexpr int kVatCityColumn = 5;
inline constexpr int kVatQuarterColumn = 6;
inline constexpr int kVatMonthColumn = 7;
inline constexpr int kVatYearColumn = 8;
inline constexpr int kVatFirstGridColumn = 9;   // grid amounts: columns 9 … 37
inline constexpr int kVatLastGridColumn = 37;
inline constexpr int kVatClientListingColumn = 38;
inline constexpr int kVatRestitutionColumn = 39;
inline constexpr int kVatPaymentColumn = 40;
inline constexpr int kVatReferenceColumn = 41;

// Column titles; those of the grid-amount columns are their grid numbers.
extern const std::array<std::string_view, kVatColumns> kVatColumnTitles;

// Bytes kept of a value read from the tree.
inline constexpr std::size_t kVatValueLimit = 99;

// One row of the declarations grid. The cells share one buffer: a row costs a
// few hundred bytes however many of its 42 cells stay empty.
class VatDeclarationRow {
public:
    std::string_view cell(int column) const {
        const auto c = static_cast<std::size_t>(column);
        return std::string_view(text_).substr(start_[c], size_[c]);
    }
    void set(int column, std::string_view text);

private:
    std::string text_;
    std::array<std::uint32_t, kVatColumns> start_{};
    std::array<std::uint32_t, kVatColumns> size_{};
};

struct VatConsignmentView {
    // Edit1 … Edit10 by their number (index 0 unused): a value for every edit the
    // run writes (declarant 1–5, representative 6–10); the others keep their text.
    std::array<std::optional<std::string>, 11> edit;

    // LB_TaxCategory: "Document Reference: " and the representative reference.
    std::optional<std::string> taxCategoryCaption;

    // Lines appended to the information memo, in order.
    MemoLines memo;

    // The first declaration's grid amounts for StringGrid2: grid number, amount.
    std::vector<std::pair<std::string, std::string>> amounts;

    // The first declaration's period: Label41 ("Kwartaal:" / "Maand:"), Label42, Label40.
    std::optional<std::string> periodCaption;
    std::optional<std::string> periodValue;
    std::optional<std::string> year;

    // CheckBox1, CheckBox2, CheckBox4.
    bool clientListingNil = false;
    bool restitution = false;
    bool payment = false;

    // One row per declaration, in document order (grid row k + 1 for declarations[k]).
    std::vector<VatDeclarationRow> declarations;
};

// Reads the tree of a VAT declaration. Every part is optional: what is missing
// is left unset.
VatConsignmentView readVatConsignment(const XmlTree& tree);

// The grid number of an amount element, from its caption: the upper caption with
// everything up to and including the first double quote removed, then the next
// double quote and the byte after it ("NS2:AMOUNT GRIDNUMBER=\"54\"" gives "54").
std::string vatGridNumber(std::string_view caption);

} // namespace kivora
