#include "base/Files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace kivora {

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

FileRefused::FileRefused(Reason reason, const std::filesystem::path& path)
    : std::runtime_error(path.string() + ": " + text(reason)), reason_(reason), path_(path.string()) {}

const char* FileRefused::text(Reason reason) noexcept {
    switch (reason) {
    case Reason::NotRegular: return "This is a device or a pipe, not a regular file. Only regular files are opened or saved.";
    case Reason::TooLarge: return "This file is larger than 2 GiB, too large for a document. It is not opened.";
    case Reason::ReadOnly: return "This file is read-only and is not replaced. Save the document under another name.";
    }
    return "";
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

// A file we read: a regular one within the limit. A folder keeps the system's
// own words.
void checkReadable(const struct stat& st, const std::filesystem::path& path) {
    if (S_ISDIR(st.st_mode)) fail("open file", path, EISDIR);
    if (!S_ISREG(st.st_mode)) throw FileRefused(FileRefused::Reason::NotRegular, path);
    if (static_cast<std::uint64_t>(st.st_size) > kMaxFileBytes) throw FileRefused(FileRefused::Reason::TooLarge, path);
}

std::filesystem::path folderOf(const std::filesystem::path& file) {
    std::filesystem::path folder = file.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

bool folderRefusesNewFiles(const std::filesystem::path& file) {
    return ::faccessat(AT_FDCWD, folderOf(file).c_str(), W_OK | X_OK, AT_EACCESS) != 0;
}

// The file a link names, link after link as the system follows them; the name
// itself when it is no link (or names nothing yet).
std::filesystem::path followLinks(const std::filesystem::path& target) {
    std::filesystem::path file = target;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return file;
        if (hops == 40) fail("write file", target, ELOOP);
        std::error_code ec;
        const std::filesystem::path to = std::filesystem::read_symlink(file, ec);
        if (ec) fail("write file", target, ec.value());
        file = to.is_absolute() ? to : file.parent_path() / to;
    }
}

// An existing save target we may replace: a regular file that we may write.
// The superuser may write anything, so a file without any write permission
// is refused for him too, as a text editor does.
void checkReplaceable(const std::filesystem::path& file, const struct stat& st, const std::filesystem::path& target) {
    if (S_ISDIR(st.st_mode)) fail("write file", target, EISDIR);
    if (!S_ISREG(st.st_mode)) throw FileRefused(FileRefused::Reason::NotRegular, target);
    if ((st.st_mode & 0222) == 0) throw FileRefused(FileRefused::Reason::ReadOnly, target);
    if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0) {
        if (errno == EACCES || errno == EPERM) throw FileRefused(FileRefused::Reason::ReadOnly, target);
        fail("write file", target, errno);
    }
}

void writeInPlace(const std::filesystem::path& file, std::string_view bytes, const std::filesystem::path& target) {
    // O_NOFOLLOW: the link was followed already; a link put here since is refused.
    // O_NONBLOCK: a pipe put here since cannot hang the open.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) fail("write file", target, errno);
    FileDescriptor guard(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) fail("write file", target, errno);
    if (!S_ISREG(st.st_mode)) throw FileRefused(FileRefused::Reason::NotRegular, target);
    if (!bytes.empty()) {
        const int err = ::posix_fallocate(fd, 0, static_cast<off_t>(bytes.size()));
        if (err != 0 && err != EOPNOTSUPP && err != EINVAL) fail("write file", target, err);
    }
    writeAll(fd, bytes, target);
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) fail("write file", target, errno);
    if (::fsync(fd) != 0) fail("write file", target, errno);
}

// A temporary file beside the file it will replace, removed again unless it
// was renamed into place.
class TemporaryFile {
public:
    // Created exclusively (O_EXCL), mode 0600, under a short name of our own:
    // a name of 255 bytes leaves no room for a longer one made from it.
    explicit TemporaryFile(const std::filesystem::path& beside, const std::filesystem::path& target) {
        std::string pattern = (folderOf(beside) / ".kivora-XXXXXX").string();
        const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0) fail("create file", target, errno);
        fd_ = FileDescriptor(fd);
        path_ = std::move(pattern);
    }
    ~TemporaryFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    int fd() const { return fd_.get(); }
    // Renames the finished file over `file`.
    void renameOver(const std::filesystem::path& file, const std::filesystem::path& target) {
        if (::fsync(fd_.get()) != 0) fail("write file", target, errno);
        if (::rename(path_.c_str(), file.c_str()) != 0) fail("write file", target, errno);
        path_.clear();
    }

private:
    FileDescriptor fd_;
    std::string path_;
};

mode_t modeForNewFiles() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

FileDescriptor openFileForReading(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) checkReadable(st, path);
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) fail("open file", path, errno);
    // What was looked at by name may have been swapped since: the descriptor decides.
    if (::fstat(file.get(), &st) != 0) fail("read file", path, errno);
    checkReadable(st, path);
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) fail("read file", path, errno);
    return file;
}

std::string readFileBytes(const std::filesystem::path& path) {
    const FileDescriptor file = openFileForReading(path);
    struct stat st {};
    if (::fstat(file.get(), &st) != 0) fail("read file", path, errno);
    // Read straight into the string at the size the file has now; a file that
    // grows meanwhile goes on in pieces, one that shrinks is cut to what came.
    std::string bytes;
    std::size_t have = 0;
    if (st.st_size > 0) {
        bytes.resize(static_cast<std::size_t>(st.st_size));  // openFileForReading refused a file too large
        while (have < bytes.size()) {
            const std::size_t got = readSome(file.get(), bytes.data() + have, bytes.size() - have, path);
            if (got == 0) break;
            have += got;
        }
        bytes.resize(have);
        if (have < static_cast<std::size_t>(st.st_size)) return bytes;
    }
    char buffer[1 << 16];
    while (const std::size_t got = readSome(file.get(), buffer, sizeof buffer, path)) {
        if (bytes.size() + got > kMaxFileBytes) throw FileRefused(FileRefused::Reason::TooLarge, path);
        bytes.append(buffer, got);
    }
    return bytes;
}

std::string readFirstLine(const std::filesystem::path& path) {
    const FileDescriptor file = openFileForReading(path);
    std::string bytes(1 << 16, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const std::size_t n = readSome(file.get(), bytes.data() + got, bytes.size() - got, path);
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
    TemporaryFile temp(target, target);
    struct stat st {};
    const mode_t mode = ::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? st.st_mode & 07777 : modeForNewFiles();
    if (::fchmod(temp.fd(), mode) != 0) fail("write file", target, errno);
    writeAll(temp.fd(), bytes, target);
    temp.renameOver(target, target);
}

void saveUserFile(const std::filesystem::path& target, std::string_view bytes) {
    const std::filesystem::path file = followLinks(target);
    struct stat old {};
    const bool exists = ::stat(file.c_str(), &old) == 0;
    if (exists) checkReplaceable(file, old, target);

    std::optional<TemporaryFile> temp;
    try {
        temp.emplace(file, target);
    } catch (const std::runtime_error&) {
        if (!exists || !folderRefusesNewFiles(file)) throw;
        writeInPlace(file, bytes, target);
        return;
    }
    if (exists) {
        struct stat made {};
        if (::fstat(temp->fd(), &made) != 0) fail("write file", target, errno);
        // Another owner, or a group we are no member of, cannot be given to a
        // file of ours (EPERM; EINVAL for an owner unknown in our user
        // namespace): the file is written where it is and keeps both.
        if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
            ::fchown(temp->fd(), old.st_uid, old.st_gid) != 0) {
            if (errno != EPERM && errno != EINVAL) fail("write file", target, errno);
            temp.reset();
            writeInPlace(file, bytes, target);
            return;
        }
    }
    // After the owner: a change of owner clears the set-user-ID and set-group-ID bits.
    if (::fchmod(temp->fd(), exists ? old.st_mode & 07777 : modeForNewFiles()) != 0) fail("write file", target, errno);
    writeAll(temp->fd(), bytes, target);
    temp->renameOver(file, target);
}

void deleteFileQuietly(const std::filesystem::path& path) noexcept {
    if (!path.empty()) ::unlink(path.c_str());
}

} // namespace kivora
