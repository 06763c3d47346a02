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
// was read in, as saveUserFile writes (base/Files.h): through a temporary file
// renamed over the target, to the file a link names, keeping owner and group,
// in place only when that cannot be done otherwise; a read-only file, a device
// or a pipe is refused with FileRefused. Throws std::runtime_error; on failure the
// text is untouched.
void saveDocumentText(const DocumentText& text, const std::filesystem::path& target);

} // namespace kivora
