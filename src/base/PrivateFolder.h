#pragma once
// The program's private temporary folder, held open by its descriptor.
//
// Every file in it is made, read, renamed and deleted relative to that
// descriptor (openat, renameat, unlinkat), so nothing that later happens to the
// folder's name (a link put in its place) reaches our files. Its path is only
// handed to other programs (the desktop's PDF viewer, the update installer);
// that is safe because the folder is ours, mode 0700, never a link, and lies in
// a base folder where nobody else may rename it.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kivora {

class PrivateFolder {
public:
    // An existing folder taken as it is: it must be a real directory (not a
    // link) owned by this user that nobody else may enter (no group or other
    // permission bits). Throws std::runtime_error otherwise.
    static PrivateFolder open(const std::string& folder);

    // The folder "kivora-<uid>" in base, made with mode 0700 when missing. base
    // must be a safe base folder (see isSafeBaseFolder). When that name is taken
    // by anything but our own real directory of mode 0700 (another user's
    // folder, a link, a file, looser permissions), a fresh folder
    // "kivora-<uid>-XXXXXX" is made beside it instead; that one is removed, with
    // its files, when this object ends. Throws std::runtime_error with the
    // reason when base is refused or no folder can be made in it.
    static PrivateFolder inBase(const std::string& base);

    PrivateFolder(PrivateFolder&& other) noexcept;
    PrivateFolder& operator=(PrivateFolder&& other) noexcept;
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    ~PrivateFolder();

    // The folder's path with a trailing '/', for other programs and messages.
    const std::string& path() const { return path_; }
    std::string pathOf(std::string_view name) const { return path_ + std::string(name); }
    int descriptor() const { return fd_; }
    // A fresh fallback folder, removed when this object ends.
    bool removedAtEnd() const { return baseFd_ >= 0 && !kept_; }
    // Leaves a fallback folder in place at the end: a program started from it
    // (the installer) may still need its file after this program has ended.
    void keepAtEnd() const noexcept { kept_ = true; }
    // Does now what the end of this object would do to a fallback folder (its
    // files and the folder go), for a process that ends without unwinding.
    void removeNow() const noexcept;

    // Writes bytes as the file name in the folder, as a whole or not at all: a
    // new file of mode 0600 (created exclusively under a temporary name, never
    // through a link) renamed over name. Throws std::runtime_error with the
    // system's reason; nothing is left behind then.
    void writeFile(std::string_view name, std::string_view bytes) const;
    // True when name is a regular file in the folder (a link is not followed).
    bool isRegularFile(std::string_view name) const;
    // Deletes the entry name, ignoring every failure.
    void remove(std::string_view name) const noexcept;

    // Deletes our own leftovers: regular files of this user, last changed more
    // than maxAge ago, whose names isOurName accepts (the temporary names of
    // writeFile always count). Anything else stays. Returns how many went.
    std::size_t removeLeftovers(const std::function<bool(std::string_view)>& isOurName,
                                std::chrono::seconds maxAge) const;

private:
    PrivateFolder(int fd, std::string path, int baseFd = -1, std::string fallbackName = {});
    void close() noexcept;

    int fd_ = -1;
    std::string path_;
    int baseFd_ = -1;           // a fallback folder's base, held to remove it at the end
    std::string fallbackName_;  // its name there
    mutable bool kept_ = false;
};

// True when base may hold the private folder: it and every folder above it is a
// directory owned by root or this user that group and others cannot write,
// unless its sticky bit is set (as on /tmp). reason, when given, receives why not.
bool isSafeBaseFolder(const std::string& base, std::string* reason = nullptr);

// The base folders tried in order: TEMP, TMP and TMPDIR (each when set), the
// system's /tmp, then the user's own runtime folder ($XDG_RUNTIME_DIR) and
// cache folder ($XDG_CACHE_HOME, or .cache in the home folder).
std::vector<std::string> tempBaseCandidates();

// The private folder in the first candidate that gives one (PrivateFolder::inBase);
// a refused base is passed over. Throws std::runtime_error listing each
// candidate's reason when none gives one.
PrivateFolder openPrivateTempFolder(const std::vector<std::string>& candidates = tempBaseCandidates());

} // namespace kivora
