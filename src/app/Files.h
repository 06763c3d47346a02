#pragma once
// Small file helpers: an owning file descriptor and the safe way to write a file.

#include <filesystem>
#include <string>
#include <string_view>

namespace kivora {

// Owns a POSIX file descriptor and closes it on every way out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Writes bytes to a temporary file beside the target and renames it over the
// target, so a crash or a full disk never leaves half a file. An existing
// target's permissions are kept. Throws std::runtime_error on failure.
void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// Deletes a file, ignoring every failure.
void deleteFileQuietly(const std::filesystem::path& path) noexcept;

} // namespace kivora
