#pragma once
// Reading and writing whole files, the safe way: an owning file descriptor,
// reads that report the system's reason, writes that never leave half a file.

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

// Reads a whole file into memory; throws std::runtime_error with the system's
// reason when the file cannot be opened or read (a folder included).
std::string readFileBytes(const std::filesystem::path& path);

// The first line of a file (its bytes up to the first CR or LF), read from at
// most its first 64 KiB. Throws std::runtime_error like readFileBytes.
std::string readFirstLine(const std::filesystem::path& path);

// Writes bytes to a temporary file beside the target and renames it over the
// target, so a crash or a full disk never leaves half a file. An existing
// target's permissions are kept. Throws std::runtime_error on failure.
void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// Writes like writeFileAtomically; only when the folder refuses new files while
// the file itself may be written is the file written in place (its room claimed
// first, so a full disk fails before anything is overwritten).
void writeFileAtomicallyOrInPlace(const std::filesystem::path& target, std::string_view bytes);

// Deletes a file, ignoring every failure.
void deleteFileQuietly(const std::filesystem::path& path) noexcept;

} // namespace kivora
