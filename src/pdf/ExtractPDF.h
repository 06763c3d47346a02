#pragma once
// The PDF that an e-invoice carries as Base64 text in
// cbc:EmbeddedDocumentBinaryObject mimeCode="application/pdf", taken from the
// parsed document: the attachment shown is the one every XML tool sees.

#include "documents/XmlTree.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kivora {

// The document holds no PDF attachment.
class NoEmbeddedPdfError : public std::runtime_error {
public:
    NoEmbeddedPdfError() : std::runtime_error("The document holds no embedded PDF.") {}
};

// The PDF attachment: the first element in document order whose local name is
// EmbeddedDocumentBinaryObject (whatever its prefix or namespace) and whose
// mimeCode attribute is exactly "application/pdf"; -1 when there is none.
//
// The MIME type is compared as written, neither trimmed nor in another letter
// case: the checks accept exactly this code from the attachment code list, so
// the attachment shown is the first one they accept as a PDF, and a decoy
// with " Application/PDF " is never preferred over it.
std::int32_t findEmbeddedPdf(const XmlTree& tree);

// The element's own text and CDATA children as one Base64 text, decoded
// leniently (see decodeBase64Lenient) straight from the tree's captions;
// comments, attribute values and child elements take no part.
std::string decodeEmbeddedPdf(const XmlTree& tree, std::int32_t element);

// Both: nothing when the document holds no PDF attachment, otherwise its
// decoded bytes (empty when the payload is empty).
std::optional<std::string> embeddedPdfBytes(const XmlTree& tree);

// A document file's PDF attachment: the file read and parsed, then as
// embeddedPdfBytes. Throws std::runtime_error when it cannot be read or parsed
// (the XML reader's message).
std::optional<std::string> embeddedPdfOfFile(const std::string& path);

enum class ExtractResult {
    Written,  // TargetFile now holds the decoded bytes
    Empty,    // the payload decoded to nothing; TargetFile was not touched
};

// Writes decoded PDF bytes to TargetFile as saveUserFile writes a file the
// user named (base/Files.h: a failed write never damages an existing file);
// empty bytes write nothing. Throws std::runtime_error when TargetFile cannot be written.
ExtractResult writeExtractedPdf(std::string_view pdf, const std::string& TargetFile);

// ExtractPDFFromUBL: reads and parses SourceFile as it lies on disk and
// writes its PDF attachment to TargetFile as writeExtractedPdf does.
// Throws NoEmbeddedPdfError when the document holds no PDF (TargetFile is not
// touched) and std::runtime_error when SourceFile cannot be read or parsed
// (the XML reader's message) or TargetFile cannot be written.
ExtractResult ExtractPDFFromUBL(const std::string& SourceFile, const std::string& TargetFile);

} // namespace kivora
