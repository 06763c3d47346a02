#include "base/Files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace kivora {

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

namespace {

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path, int err) {
    throw std::runtime_error("Unable to " + what + " \"" + path.string() + "\": " + std::strerror(err));
}

// Reads up to `size` bytes, again after an interruption; 0 at the end of the file.
std::size_t readSome(int fd, char* into, std::size_t size, const std::filesystem::path& path) {
    for (;;) {
        const ssize_t n = ::read(fd, into, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) fail("read file", path, errno);
    }
}

// Writes every byte from the descriptor's offset on.
void writeAll(int fd, std::string_view bytes, const std::filesystem::path& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("write file", path, errno);
        }
        done += static_cast<std::size_t>(n);
    }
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
    if (fd < 0) fail("write file", target, errno);
    FileDescriptor guard(fd);
    if (!bytes.empty()) {
        const int err = ::posix_fallocate(fd, 0, static_cast<off_t>(bytes.size()));
        if (err != 0 && err != EOPNOTSUPP && err != EINVAL) fail("write file", target, err);
    }
    writeAll(fd, bytes, target);
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) fail("write file", target, errno);
    if (::fsync(fd) != 0) fail("write file", target, errno);
}

} // namespace

std::string readFileBytes(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail("open file", path, errno);
    FileDescriptor guard(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) fail("read file", path, errno);
    if (S_ISDIR(st.st_mode)) fail("open file", path, EISDIR);
    std::string bytes;
    if (S_ISREG(st.st_mode) && st.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[1 << 16];
    while (const std::size_t got = readSome(fd, buffer, sizeof buffer, path)) bytes.append(buffer, got);
    return bytes;
}

std::string readFirstLine(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) fail("open file", path, errno);
    FileDescriptor guard(fd);
    std::string bytes(1 << 16, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const std::size_t n = readSome(fd, bytes.data() + got, bytes.size() - got, path);
        if (n == 0) break;
        got += n;
        if (std::memchr(bytes.data(), '\n', got) || std::memchr(bytes.data(), '\r', got)) break;
    }
    bytes.resize(got);
    const std::size_t end = bytes.find_first_of("\r\n");
    if (end != std::string::npos) bytes.resize(end);
    return bytes;
}

void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    std::string name = target.filename().string();
    name.insert(0, 1, '.');
    name.append(".XXXXXX");
    std::string pattern = (folder / name).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) fail("create file", target, errno);
    const std::filesystem::path temp = pattern;
    try {
        FileDescriptor guard(fd);
        struct stat st {};
        mode_t mode = 0644;
        if (::stat(target.c_str(), &st) == 0) mode = st.st_mode & 07777;
        else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        ::fchmod(fd, mode);
        writeAll(fd, bytes, target);
        if (::fsync(fd) != 0) fail("write file", target, errno);
    } catch (...) {
        deleteFileQuietly(temp);
        throw;
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        deleteFileQuietly(temp);
        fail("write file", target, err);
    }
}

void writeFileAtomicallyOrInPlace(const std::filesystem::path& target, std::string_view bytes) {
    try {
        writeFileAtomically(target, bytes);
        return;
    } catch (const std::runtime_error&) {
        if (!folderRefusesNewFiles(target) || !writableRegularFile(target)) throw;
    }
    writeInPlace(target, bytes);
}

void deleteFileQuietly(const std::filesystem::path& path) noexcept {
    if (!path.empty()) ::unlink(path.c_str());
}

} // namespace kivora
