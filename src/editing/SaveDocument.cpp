#include "editing/SaveDocument.h"

#include "app/Files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace kivora {

namespace {

[[noreturn]] void fail(const std::filesystem::path& path, int err) {
    throw std::runtime_error("Unable to write file \"" + path.string() + "\": " + std::strerror(err));
}

bool folderRefusesNewFiles(const std::filesystem::path& target) {
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0;
}

bool writableRegularFile(const std::filesystem::path& target) {
    struct stat st {};
    return ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
}

void writeInPlace(const std::filesystem::path& target, std::string_view bytes) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) fail(target, errno);
    FileDescriptor guard(fd);
    if (!bytes.empty()) {
        const int err = ::posix_fallocate(fd, 0, static_cast<off_t>(bytes.size()));
        if (err != 0 && err != EOPNOTSUPP && err != EINVAL) fail(target, err);
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(target, errno);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) fail(target, errno);
    if (::fsync(fd) != 0) fail(target, errno);
}

} // namespace

std::string saveAsName(const std::string& chosen) {
    const std::size_t slash = chosen.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = chosen.find_last_of('.');
    std::string extension;
    if (dot != std::string::npos && dot >= nameStart) extension = chosen.substr(dot);
    for (char& c : extension)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return extension == ".XML" ? chosen : chosen + ".xml";
}

void saveDocumentText(const DocumentText& text, const std::filesystem::path& target) {
    const std::string bytes = text.toBytes();
    try {
        writeFileAtomically(target, bytes);
        return;
    } catch (const std::runtime_error&) {
        if (!folderRefusesNewFiles(target) || !writableRegularFile(target)) throw;
    }
    writeInPlace(target, bytes);
}

} // namespace kivora
