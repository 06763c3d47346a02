#pragma once
// Reading and writing whole files, the safe way: an owning file descriptor,
// reads that report the system's reason, writes that never leave half a file.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kivora {

// Owns a POSIX file descriptor and closes it on every way out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    int get() const { return fd_; }
    // Gives the descriptor up without closing it.
    int release() noexcept {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// The largest file that is read: far beyond any real invoice or PDF, and well
// inside what memory and the parsers' 32-bit offsets handle.
inline constexpr std::uint64_t kMaxFileBytes = std::uint64_t{2} << 30;  // 2 GiB

// A file refused before anything was read from it or written to it. what()
// names the file and says why in English; the window shows text(reason())
// translated.
class FileRefused : public std::runtime_error {
public:
    enum class Reason {
        NotRegular,  // a device, a pipe, a socket: never read, never replaced
        TooLarge,    // more than kMaxFileBytes
        ReadOnly,    // a save target that we may not write
    };
    FileRefused(Reason reason, const std::filesystem::path& path);
    Reason reason() const noexcept { return reason_; }
    const std::string& path() const noexcept { return path_; }
    static const char* text(Reason reason) noexcept;

private:
    Reason reason_;
    std::string path_;
};

// Opens a file to read it: a symbolic link is followed, but only a regular file
// of at most kMaxFileBytes is accepted. The type is checked by name first (a
// device is never even opened) and then on the open descriptor, which is what
// is read; the open itself never waits (O_NONBLOCK, so a pipe without a writer
// cannot hang it), and the descriptor is blocking again when returned.
// Throws FileRefused, or std::runtime_error with the system's reason (a folder
// is "Is a directory").
FileDescriptor openFileForReading(const std::filesystem::path& path);

// Reads a whole file into memory, opened as openFileForReading does; throws as
// it does, and FileRefused when the file grows past the limit while read.
std::string readFileBytes(const std::filesystem::path& path);

// The first line of a file (its bytes up to the first CR or LF), read from at
// most its first 64 KiB. Throws like readFileBytes.
std::string readFirstLine(const std::filesystem::path& path);

// For the program's own files (settings, temporary copies): writes bytes to a
// new temporary file beside the target (a short name of our own, created
// exclusively, mode 0600 until written) and renames it over the target, so a
// crash, a full disk or a file-size limit never leaves half a file; on every
// failure the temporary file is removed. Whatever lies under the name, a link
// included, is replaced. An existing target's permissions are kept. Throws
// std::runtime_error on failure.
void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// For a file the user named (Save, Save As, an extracted PDF): written as
// writeFileAtomically writes, but
// - a symbolic link is followed to the file it names, which gets the bytes
//   (the link stays);
// - an existing file that is not regular, or that we may not write (mode 0444,
//   say, even for the superuser), is refused with FileRefused and left as it is;
// - the file keeps its owner and group; when the temporary file cannot be
//   given them, or the folder refuses new files, the file is written in place
//   instead, its room claimed first so that a full disk or a size limit fails
//   before anything is overwritten.
void saveUserFile(const std::filesystem::path& target, std::string_view bytes);

// Deletes a file, ignoring every failure.
void deleteFileQuietly(const std::filesystem::path& path) noexcept;

} // namespace kivora
