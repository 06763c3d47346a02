/*
 * Replaces a file in one step: the bytes go to a temporary file in the target's own folder and are
 * flushed to disk, then a rename puts it in the target's place, so a reader finds the old content
 * or the new, not a part. A failed write, flush or rename deletes the temporary file and throws
 * with the target's name, leaving the target as it was.
 */
#include "app/Files.h"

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

void writeAll(int fd, std::string_view bytes, const std::filesystem::path& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // One call may write less than asked: 4 of 10 bytes leaves 6 for the next round.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("write file", path, errno);
        }
        done += static_cast<std::size_t>(n);
    }
}

} // namespace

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
            // The mask can be read only by setting it, so it is put back at once. With 022 a new
            // file gets 0644.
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
        // Kept before the delete, which may change errno.
        const int err = errno;
        deleteFileQuietly(temp);
        fail("write file", target, err);
    }
}

void deleteFileQuietly(const std::filesystem::path& path) noexcept {
    if (!path.empty()) ::unlink(path.c_str());
}

} // namespace kivora
