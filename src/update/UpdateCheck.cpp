/*
 * Supplies the update check with its build-time source, its parsed version file and its message
 * texts. The version file is read into one bounded buffer and split into two lines; the first is
 * then compared with the built-in version text, and both go into the new-version message. Nothing
 * here checks a signature or keeps state between calls.
 */
#include "update/UpdateCheck.h"

#include "base/Files.h"
#include "base/Lines.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

#ifndef KIVORA_UPDATE_BASE_URL
#error "KIVORA_UPDATE_BASE_URL must be set by the build"
#endif
#ifndef KIVORA_UPDATE_PUBLIC_KEY
#error "KIVORA_UPDATE_PUBLIC_KEY must be set by the build"
#endif

namespace kivora {

// The download settings and the starter keep their member defaults, so the starter is
// startDetached.
UpdateSource UpdateSource::fromBuild() {
    UpdateSource source;
    source.baseUrl = KIVORA_UPDATE_BASE_URL;
    source.publicKeyHex = KIVORA_UPDATE_PUBLIC_KEY;
    return source;
}

VersionInfo parseVersionFile(std::string_view bytes) {
    std::string lines[2];
    LineSplitter splitter(bytes);
    std::string_view line;
    // A line that is not there leaves its string empty, so an empty file gives an empty version,
    // not an error.
    for (std::string& kept : lines)
        if (splitter.next(line)) kept.assign(line);
    return VersionInfo{std::move(lines[0]), std::move(lines[1])};
}

// The comparison is case-sensitive, so setup-Kivora.exe and setup-kivora.exe each need their own
// entry.
bool isUpdateFileName(std::string_view name) {
    for (const char* own : {kVersionFileName, kInstallerFileName, kSignatureFileName, kManifestFileName,
                            kManifestSignatureFileName, kOldInstallerFileName})
        if (name == own) return true;
    return false;
}

VersionInfo readVersionFile(const std::string& path, int folderFd) {
    const FileDescriptor fd(::openat(folderFd, path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0)
        throw std::runtime_error("Unable to open file \"" + path + "\": " + std::strerror(errno));
    // The buffer is also the limit: a longer file is cut off here, not refused.
    std::string bytes(kMaxVersionFileBytes, '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
        // A signal interrupted the read before any byte arrived, so it is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::runtime_error("Unable to read file \"" + path + "\": " + std::strerror(errno));
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    // Drops the unfilled NUL bytes, which would otherwise reach the parser as text.
    bytes.resize(done);
    return parseVersionFile(bytes);
}

// Tells only same from different: an older version gives false just as a newer one does.
bool isOwnVersion(std::string_view version) { return version == KIVORA_VERSION_TEXT; }

std::string_view ownVersion() { return KIVORA_VERSION_TEXT; }

std::string currentVersionMessage() {
    return std::string("U gebruikt momenteel de laatste versie: ") + KIVORA_VERSION_TEXT;
}

// An empty description still leaves its "> " line in the message.
std::string newVersionMessage(const VersionInfo& info) {
    return "Nieuwe versie gevonden: " + info.version + "\r\r> " + info.description +
           "\r\rDeze zal worden geinstalleerd";
}

} // namespace kivora
