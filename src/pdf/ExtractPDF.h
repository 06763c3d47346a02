#pragma once
// The PDF that an e-invoice carries as Base64 text in
// cbc:EmbeddedDocumentBinaryObject mimeCode="application/pdf".

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kivora {

// The document file holds no line that mentions "application/pdf".
class NoEmbeddedPdfError : public std::runtime_error {
public:
    NoEmbeddedPdfError() : std::runtime_error("The document holds no embedded PDF.") {}
};

// The first PDF payload of a document file's bytes, found by plain text
// markers line by line and decoded leniently: nothing when no line mentions
// "application/pdf", otherwise the decoded bytes (empty when the payload is
// empty or its closing "<" never comes).
std::optional<std::string> extractPdfBytes(std::string_view document);

enum class ExtractResult {
    Written,  // TargetFile now holds the decoded bytes
    Empty,    // the payload decoded to nothing; TargetFile was not touched
};

// ExtractPDFFromUBL: reads SourceFile as it lies on disk, decodes its first PDF
// payload and writes the bytes to TargetFile (written beside it and renamed
// over it, so a failed write never damages an existing file).
// Throws NoEmbeddedPdfError when the document holds no PDF (TargetFile is not
// touched) and std::runtime_error when SourceFile cannot be read or TargetFile
// cannot be written.
ExtractResult ExtractPDFFromUBL(const std::string& SourceFile, const std::string& TargetFile);

} // namespace kivora
