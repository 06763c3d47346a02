#pragma once
// Saving the document text.

#include "documents/DocumentText.h"

#include <filesystem>
#include <string>

namespace kivora {

// The name Save As writes: the chosen name, with ".xml" appended unless its
// extension (from the last "." after the last "/", dot included) upper-cases
// to ".XML".
std::string saveAsName(const std::string& chosen);

// Writes the document text to a file in the encoding and line-break kind it
// was read in. The bytes go to a temporary file beside the target that is then
// renamed over it; only when the folder refuses new files while the file itself
// may be written is the file written in place (its room claimed first, so a
// full disk fails before anything is overwritten). Throws std::runtime_error;
// on failure the text is untouched.
void saveDocumentText(const DocumentText& text, const std::filesystem::path& target);

} // namespace kivora
