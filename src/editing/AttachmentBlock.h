#pragma once
// The PDF attachment of a UBL document text, found by its elements: the
// cac:AdditionalDocumentReference whose cac:Attachment holds the PDF the
// preview shows (the first EmbeddedDocumentBinaryObject with mimeCode
// "application/pdf", see findEmbeddedPdf). Whatever the indentation, the
// prefixes or the line layout, the text is parsed and the elements' byte
// spans say what to change; the change itself is "replace lines
// [first, first + count) by these lines", so it can be recorded and undone.

#include "documents/DocumentText.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivora {

// One edit of the document text: the `count` lines from `first` on become `lines`.
struct LineEdit {
    std::size_t first = 0;
    std::size_t count = 0;
    std::vector<std::string> lines;
};

// Applies an edit to the text in one step.
void applyLineEdit(DocumentText& text, LineEdit edit);

enum class AttachmentChange {
    Removed,          // the block of the shown PDF was deleted
    Replaced,         // the shown PDF's binary object was rewritten in place
    Inserted,         // the document had no PDF: a new block went to its schema place
    NothingToRemove,  // the document carries no PDF; the text is unchanged
    NoPlace,          // no PDF and no place for a new block; the text is unchanged
};

// What removing the shown PDF changes: the whole AdditionalDocumentReference
// holding it (whole lines when the block stands on lines of its own, else
// just its bytes). Nothing when the document carries no PDF. Throws
// std::runtime_error with the XML reader's message when the text does not parse.
std::optional<LineEdit> planPdfRemoval(const DocumentText& text);

// What replacing the shown PDF by `pdf` (named `fileName`) changes. With a PDF
// attachment: only its EmbeddedDocumentBinaryObject, in place — its name and
// other attributes as written, `filename` set to the new name, the Base64 on
// one line where the element started. The reference's ID and description stay.
// Without one, a new block (ID and filename the new name) goes after the last
// AdditionalDocumentReference of the root, else before the first of
// ProjectReference, Signature, AccountingSupplierParty (Invoice) or of
// OriginatorDocumentReference, ContractDocumentReference, Signature,
// AccountingSupplierParty (CreditNote); nothing when there is no such place.
// The result is checked: the changed text must parse and show exactly `pdf`,
// or nothing is planned (for a new block) / std::runtime_error is thrown.
// Throws std::runtime_error with the XML reader's message when the text does not parse.
struct PdfReplacement {
    AttachmentChange change = AttachmentChange::NoPlace;  // Replaced, Inserted or NoPlace
    std::optional<LineEdit> edit;                         // set unless NoPlace
};
PdfReplacement planPdfReplacement(const DocumentText& text, std::string_view fileName, std::string_view pdf);

// The commands on the text: plan, then apply. The text is unchanged for
// NothingToRemove and NoPlace, and when they throw.
AttachmentChange removeShownPdf(DocumentText& text);
AttachmentChange replaceShownPdf(DocumentText& text, std::string_view fileName, std::string_view pdf);

// The text joined with LF as it is parsed for these commands (a UTF-16 file's
// declared encoding read as the UTF-8 its lines hold); the PDF it shows, or
// nothing when it carries none. Throws std::runtime_error when it does not parse.
std::optional<std::string> shownPdfOfText(const DocumentText& text);

// Base64 (RFC 4648, standard alphabet, "=" padding, no line breaks).
std::string encodeBase64(std::string_view bytes);

} // namespace kivora
