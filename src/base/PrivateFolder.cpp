/*
 * Finds or makes a folder only this user can enter and works on its files through an open
 * descriptor. openPrivateTempFolder() tries the candidate bases in turn; for each one inBase()
 * checks the way down to it, then takes the usual folder or makes a fresh one beside it. The
 * resulting object owns its descriptors, and a set baseFd_ marks a fresh folder that has to be
 * deleted at the end. Files are written under a temporary name and then renamed, and
 * removeLeftovers() recognises the temporary names that an interrupted write left behind.
 */
#include "base/PrivateFolder.h"

#include "base/Files.h"
#include "base/Paths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace kivora {

namespace {

// writeFile() builds its temporary names from these two values and isPartName() tests against
// them: 6 + 12 = 18 characters in all.
constexpr std::string_view kPartPrefix = ".part-";
constexpr std::size_t kPartRandomLength = 12;

std::string withSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// Reads errno, so it has to run before another system call can change it.
std::string systemError(const std::string& what, const std::string& path) {
    return what + " \"" + path + "\": " + std::strerror(errno);
}

std::string randomText(std::size_t length) {
    static constexpr char kLetters[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static thread_local std::mt19937 engine{std::random_device{}()};
    // sizeof counts the closing zero byte: 62 characters make 63, so the last index to pick is 61.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string text(length, '0');
    for (char& c : text) c = kLetters[pick(engine)];
    return text;
}

bool isPartName(std::string_view name) {
    if (name.size() != kPartPrefix.size() + kPartRandomLength || name.substr(0, kPartPrefix.size()) != kPartPrefix)
        return false;
    for (char c : name.substr(kPartPrefix.size()))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    return true;
}

// A plain name inside the folder: never a path that could leave it.
std::string entryName(std::string_view name) {
    // A zero byte is refused because the system calls take C strings: "a\0b" would silently name
    // "a".
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        throw std::runtime_error("Not a file name: \"" + std::string(name) + "\"");
    return std::string(name);
}

// Our own real directory that nobody else may enter.
bool isOwnClosedFolder(const struct stat& st) {
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0077) == 0;
}

// Folder entries' names (without "." and ".."); the descriptor's own position is left alone.
std::vector<std::string> entriesOf(int dirFd) {
    // The names are collected before the caller acts on them, so it can delete entries while
    // looping. A folder that cannot be read looks like an empty one.
    std::vector<std::string> names;
    // Opening "." gives a read position of its own; a dup() of dirFd would share one. From
    // fdopendir() on, closedir() closes this descriptor too.
    const int copy = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0) return names;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return names;
    }
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

// Opens a directory entry of base without following a link.
int openDirectoryAt(int baseFd, const std::string& name) {
    return ::openat(baseFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

} // namespace

bool isSafeBaseFolder(const std::string& base, std::string* reason) {
    auto refuse = [&](const std::string& why) {
        if (reason) *reason = why;
        return false;
    };
    // Resolving links first means the walk below sees the real folders, and cutting the path at
    // its last '/' really leads to the parent.
    char resolved[PATH_MAX];
    if (base.empty() || ::realpath(base.c_str(), resolved) == nullptr)
        return refuse(base.empty() ? std::string("no folder given") : systemError("Unable to find", base));
    // The folder itself and each one above it: another user who may rename an
    // entry on the way could put his own folder in ours' place.
    std::string path = resolved;
    // "/var/tmp" is followed by "/var" and then by the empty path, which stands for "/" and ends
    // the loop once it has been examined.
    for (;;) {
        struct stat st {};
        if (::lstat(path.empty() ? "/" : path.c_str(), &st) != 0) return refuse(systemError("Unable to examine", path));
        const std::string shown = path.empty() ? "/" : path;
        if (!S_ISDIR(st.st_mode)) return refuse("\"" + shown + "\" is not a folder");
        if (st.st_uid != 0 && st.st_uid != ::geteuid()) return refuse("\"" + shown + "\" belongs to another user");
        // In a sticky folder only an entry's owner, the folder's owner or root may rename it. So
        // mode 1777 passes, while 0777 is refused.
        if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0)
            return refuse("\"" + shown + "\" can be written by others and is not sticky");
        if (path.empty()) break;
        path.erase(path.rfind('/'));
    }
    return true;
}

// Takes over both descriptors. With baseFd left at -1 the folder is a lasting one, which close()
// does not delete.
PrivateFolder::PrivateFolder(int fd, std::string path, int baseFd, std::string fallbackName)
    : fd_(fd), path_(std::move(path)), baseFd_(baseFd), fallbackName_(std::move(fallbackName)) {}

PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), baseFd_(other.baseFd_),
      fallbackName_(std::move(other.fallbackName_)), kept_(other.kept_) {
    // With both descriptors at -1 the emptied object's destructor neither closes nor deletes what
    // has moved on.
    other.fd_ = -1;
    other.baseFd_ = -1;
}

PrivateFolder& PrivateFolder::operator=(PrivateFolder&& other) noexcept {
    if (this != &other) {
        // The folder held so far is given up first; if it is a fallback folder that is not kept,
        // it is deleted here.
        close();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        baseFd_ = other.baseFd_;
        fallbackName_ = std::move(other.fallbackName_);
        kept_ = other.kept_;
        other.fd_ = -1;
        other.baseFd_ = -1;
    }
    return *this;
}

PrivateFolder::~PrivateFolder() { close(); }

// The descriptors stay open, and kept_ makes a second call, such as the destructor's, do nothing.
// An entry that is not a file is tried as a folder, which succeeds only when it is empty.
void PrivateFolder::removeNow() const noexcept {
    if (fd_ >= 0 && baseFd_ >= 0 && !kept_) {
        // A fallback folder is ours alone: its files go, then the folder.
        for (const std::string& name : entriesOf(fd_))
            if (::unlinkat(fd_, name.c_str(), 0) != 0) ::unlinkat(fd_, name.c_str(), AT_REMOVEDIR);
        ::unlinkat(baseFd_, fallbackName_.c_str(), AT_REMOVEDIR);
        kept_ = true;  // gone already: nothing left to do at the end
    }
}

// The deletion comes first because it needs both descriptors. Setting them to -1 makes a repeated
// call harmless.
void PrivateFolder::close() noexcept {
    removeNow();
    if (fd_ >= 0) ::close(fd_);
    if (baseFd_ >= 0) ::close(baseFd_);
    fd_ = -1;
    baseFd_ = -1;
}

PrivateFolder PrivateFolder::open(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error(systemError("Unable to open the folder", folder));
    // The object owns fd from here on, so the throw below closes it as well.
    PrivateFolder result(fd, withSlash(folder));
    struct stat st {};
    // fstat() examines the folder actually held open, whatever its name may lead to by now.
    if (::fstat(fd, &st) != 0 || !isOwnClosedFolder(st))
        throw std::runtime_error("The folder \"" + folder + "\" is not private to this user");
    return result;
}

PrivateFolder PrivateFolder::inBase(const std::string& base) {
    std::string reason;
    if (!isSafeBaseFolder(base, &reason)) throw std::runtime_error(reason);
    char resolved[PATH_MAX];
    if (::realpath(base.c_str(), resolved) == nullptr) throw std::runtime_error(systemError("Unable to find", base));
    const std::string realBase = withSlash(resolved);
    const FileDescriptor baseFd(::open(realBase.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (baseFd.get() < 0) throw std::runtime_error(systemError("Unable to open the folder", realBase));
    // The folder opened must be the one examined above.
    struct stat opened {}, examined {};
    // Device and inode number together identify a folder; a different pair means the name led
    // elsewhere between the check and the opening.
    if (::fstat(baseFd.get(), &opened) != 0 || ::lstat(realBase.c_str(), &examined) != 0 ||
        opened.st_dev != examined.st_dev || opened.st_ino != examined.st_ino)
        throw std::runtime_error("The folder \"" + realBase + "\" changed while it was opened");

    const std::string name = "kivora-" + std::to_string(::geteuid());
    // A failure is not examined here: the folder may simply exist from an earlier run, and opening
    // and checking it decides. An existing folder's mode is not changed, so looser permissions
    // lead to the fallback.
    const bool made = ::mkdirat(baseFd.get(), name.c_str(), 0700) == 0;
    if (const int fd = openDirectoryAt(baseFd.get(), name); fd >= 0) {
        PrivateFolder folder(fd, realBase + name + "/");
        struct stat st {};
        if (made) ::fchmod(fd, 0700);  // whatever the umask left of it
        // Mode 0500 would pass isOwnClosedFolder() but could not be written to, hence the exact
        // comparison. When a check fails, folder only closes fd; the entry stays where it is.
        if (::fstat(fd, &st) == 0 && isOwnClosedFolder(st) && (st.st_mode & 0777) == 0700) return folder;
    }

    // The name is taken by something we cannot trust: a fresh folder beside it,
    // removed again when the program ends.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string fresh = name + "-" + randomText(6);
        if (::mkdirat(baseFd.get(), fresh.c_str(), 0700) != 0) {
            // Only a taken name is worth another draw; a different error, such as a missing
            // permission, would come back each time.
            if (errno == EEXIST) continue;
            break;
        }
        const int fd = openDirectoryAt(baseFd.get(), fresh);
        if (fd < 0) break;
        ::fchmod(fd, 0700);
        // baseFd is local to this call, so the returned object gets a base descriptor of its own
        // for deleting the folder later.
        const int keptBase = ::fcntl(baseFd.get(), F_DUPFD_CLOEXEC, 0);
        PrivateFolder folder(fd, realBase + fresh + "/", keptBase, fresh);
        struct stat st {};
        if (keptBase >= 0 && ::fstat(fd, &st) == 0 && isOwnClosedFolder(st)) return folder;
        break;
    }
    throw std::runtime_error(systemError("Unable to create a private temporary folder in", realBase));
}

// The bytes go into a temporary file that takes the final name only when complete, so a reader
// finds the old content or the new, not a part. An existing file of that name is replaced.
void PrivateFolder::writeFile(std::string_view name, std::string_view bytes) const {
    const std::string target = entryName(name);
    std::string part;
    int out = -1;
    for (int attempt = 0; attempt < 100 && out < 0; ++attempt) {
        part = std::string(kPartPrefix) + randomText(kPartRandomLength);
        // O_EXCL makes the call fail when the name exists, even as a link, so nothing already
        // there is written to; EEXIST leads to a new random name.
        out = ::openat(fd_, part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (out < 0 && errno != EEXIST) break;
    }
    if (out < 0) throw std::runtime_error(systemError("Unable to create a file in", path_));
    {
        // This block ends before the rename, and the descriptor's owner with it.
        const FileDescriptor file(out);
        std::size_t done = 0;
        while (done < bytes.size()) {
            // write() may take fewer bytes than asked: if 4096 of 10000 are taken, the next round
            // offers the remaining 5904. An interrupted call is repeated unchanged.
            const ssize_t n = ::write(out, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // A write of zero bytes sets no errno and would loop forever if accepted; EIO
                // gives the message a reason.
                if (n == 0) errno = EIO;
                // The message is built before unlinkat(), which may overwrite errno.
                const std::string message = systemError("Unable to write", pathOf(target));
                ::unlinkat(fd_, part.c_str(), 0);
                throw std::runtime_error(message);
            }
            done += static_cast<std::size_t>(n);
        }
    }
    // Both names lie in the same folder, so the rename is one step that replaces an old target.
    if (::renameat(fd_, part.c_str(), fd_, target.c_str()) != 0) {
        const std::string message = systemError("Unable to write", pathOf(target));
        ::unlinkat(fd_, part.c_str(), 0);
        throw std::runtime_error(message);
    }
}

// False as well for a missing entry, an empty name, a name with a '/' and an object that has been
// moved from.
bool PrivateFolder::isRegularFile(std::string_view name) const {
    struct stat st {};
    const std::string entry(name);
    return fd_ >= 0 && !entry.empty() && entry.find('/') == std::string::npos &&
           ::fstatat(fd_, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

void PrivateFolder::remove(std::string_view name) const noexcept {
    if (fd_ < 0 || name.empty() || name.find('/') != std::string_view::npos) return;
    // Building the string may run out of memory, and an exception must not leave a noexcept
    // method. Flag 0 deletes files and links but no folders.
    try {
        ::unlinkat(fd_, std::string(name).c_str(), 0);
    } catch (...) {
    }
}

std::size_t PrivateFolder::removeLeftovers(const std::function<bool(std::string_view)>& isOurName,
                                           std::chrono::seconds maxAge) const {
    if (fd_ < 0) return 0;
    // With maxAge 3600 and the clock at 10000 the limit is 6400: a file changed at 6399 goes, one
    // changed at 6400 stays. The age spares files that may still be in use.
    const std::time_t before = std::time(nullptr) - static_cast<std::time_t>(maxAge.count());
    std::size_t removed = 0;
    for (const std::string& name : entriesOf(fd_)) {
        // isOurName may be empty; then only writeFile()'s temporary names count.
        if (!isPartName(name) && !(isOurName && isOurName(name))) continue;
        struct stat st {};
        if (::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid() || st.st_mtime >= before)
            continue;
        // A file that cannot be deleted is passed over and not counted.
        if (::unlinkat(fd_, name.c_str(), 0) == 0) ++removed;
    }
    return removed;
}

// Only collects names: duplicates stay in, and whether a folder exists and is fit for use is left
// to inBase(). The two XDG variables count only when absolute, and .cache in the home folder steps
// in only when XDG_CACHE_HOME does not qualify.
std::vector<std::string> tempBaseCandidates() {
    std::vector<std::string> candidates;
    for (const char* variable : {"TEMP", "TMP", "TMPDIR"})
        if (const char* v = std::getenv(variable); v && *v) candidates.emplace_back(v);
    candidates.emplace_back("/tmp");
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/')
        candidates.emplace_back(runtime);
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/') candidates.emplace_back(cache);
    else if (const std::string home = homeDir(); !home.empty()) candidates.push_back(withSlash(home) + ".cache");
    return candidates;
}

PrivateFolder openPrivateTempFolder(const std::vector<std::string>& candidates) {
    std::string reasons;
    for (const std::string& base : candidates) {
        try {
            return PrivateFolder::inBase(base);
        } catch (const std::exception& e) {
            // The reasons are joined by a lone CR, which LineSplitter also takes as a line break.
            reasons += (reasons.empty() ? "" : "\r") + std::string(e.what());
        }
    }
    throw std::runtime_error(reasons.empty() ? std::string("No temporary folder was found") : reasons);
}

} // namespace kivora
