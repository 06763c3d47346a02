#pragma once
// The attachment block of a UBL document text: the lines from
// "<cac:AdditionalDocumentReference>" to "</cac:AdditionalDocumentReference>"
// that carry the PDF as Base64. Removal and replacement work on lines.

#include "documents/DocumentText.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivora {

// Indexes of the last line holding the opening tag and of the last line
// holding the closing tag (case-sensitive substring tests).
struct AttachmentBounds {
    std::optional<std::size_t> first;
    std::optional<std::size_t> last;
    // Both found and the opening line above the closing line.
    bool enclosesBlock() const { return first && last && *first < *last; }
};

AttachmentBounds scanAttachmentBounds(const DocumentText& text);

// Deletes the lines from bounds.last up to bounds.first when they enclose a
// block whose two tag lines are bare (the tag alone, no blanks). True when deleted.
bool removeAttachmentBlock(DocumentText& text, const AttachmentBounds& bounds);

// Base64 (RFC 4648, standard alphabet, "=" padding, no line breaks).
std::string encodeBase64(std::string_view bytes);

// The six lines of a new block embedding a PDF: its file name (escaped for
// XML) in the ID line and its whole content as one Base64 line.
std::vector<std::string> attachmentBlockLines(std::string_view fileName, std::string_view pdfBytes);

// Inserts the block at bounds.first when the bounds enclose a block; true when inserted.
bool insertAttachmentBlock(DocumentText& text, const AttachmentBounds& bounds, std::vector<std::string> block);

} // namespace kivora
