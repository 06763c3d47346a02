#pragma once
// The report's own texts (English; the window translates them through the
// language files like every other text).

#include <string_view>

namespace kivora {

// Why a document was not checked.
inline constexpr std::string_view kReasonUnreadable = "The file cannot be read.";
inline constexpr std::string_view kReasonNotXml = "The file is not well-formed XML.";
inline constexpr std::string_view kReasonNotUbl = "The document is not a UBL invoice or credit note.";
inline constexpr std::string_view kReasonEmptyEnvelope = "The envelope holds no UBL invoice or credit note.";
inline constexpr std::string_view kReasonNoNamespace =
    "The document element has no namespace, so it is not a UBL invoice or credit note.";
inline constexpr std::string_view kReasonWrongNamespace =
    "The document element is not in the UBL Invoice or CreditNote namespace.";
inline constexpr std::string_view kReasonVatDeclaration =
    "The document is a tax declaration, not an invoice: the rules apply to invoices and credit notes.";
inline constexpr std::string_view kReasonCheckFailed = "The checks stopped on an unexpected error.";

inline constexpr std::string_view kNotCheckedReasons[] = {
    kReasonUnreadable,     kReasonNotXml,         kReasonNotUbl,          kReasonEmptyEnvelope,
    kReasonNoNamespace,    kReasonWrongNamespace, kReasonVatDeclaration, kReasonCheckFailed,
};

} // namespace kivora
