/*
 * Settles the file name for Save As and hands the document's bytes to saveUserFile.
 */
#include "editing/SaveDocument.h"

#include "base/Ascii.h"
#include "base/Files.h"

namespace kivora {

std::string saveAsName(const std::string& chosen) {
    const std::size_t slash = chosen.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = chosen.find_last_of('.');
    std::string extension;
    // A dot in a folder name does not count: "/a.b/invoice" has no extension and becomes
    // "/a.b/invoice.xml".
    if (dot != std::string::npos && dot >= nameStart) extension = chosen.substr(dot);
    return upperEquals(extension, ".XML") ? chosen : chosen + ".xml";
}

void saveDocumentText(const DocumentText& text, const std::filesystem::path& target) {
    saveUserFile(target, text.toBytes());
}

} // namespace kivora
