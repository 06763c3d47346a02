/*
 * Finds the program's own folder and name, the user's home and the configuration folder, and
 * creates and checks folders. The lookups build on each other: configDirFor() falls back to
 * homeDir(), which falls back to the password database, and an empty string passes "not known" up
 * to the caller. Environment paths count only when absolute, so the result does not depend on the
 * current folder.
 */
#include "base/Paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kivora {

namespace {

std::string withSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

} // namespace

std::string appDir() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return withSlash(std::filesystem::current_path().string());
    return withSlash(exe.parent_path().string());
}

std::string executableBaseName() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.stem().empty()) return "kivora";
    return exe.stem().string();
}

std::string homeDir() {
    const std::string home = env("HOME");
    if (!home.empty() && home.front() == '/') return home;
    // No usable HOME (a service, a cleared environment): the password database's entry.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf() may give -1 for "no fixed limit"; 16384 bytes is the start then.
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    struct passwd entry {};
    struct passwd* found = nullptr;
    // ERANGE means the entry did not fit. The buffer doubles up to 1 MiB (from 16384 in six
    // steps), and that size is still tried once.
    while (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (std::size_t{1} << 20))
        buffer.resize(buffer.size() * 2);
    // pw_dir points into buffer, so it is copied into the returned string before buffer goes.
    if (found && found->pw_dir && found->pw_dir[0] == '/') return found->pw_dir;
    return std::string();
}

std::string configDirFor(const std::string& executableBaseName) {
    std::string root = env("XDG_CONFIG_HOME");
    if (root.empty() || root.front() != '/') {
        const std::string home = homeDir();
        if (home.empty()) return std::string();
        root = withSlash(home) + ".config";
    }
    return withSlash(root) + executableBaseName + "/";
}

void createFolder(const std::string& folder) {
    if (folder.empty()) throw std::runtime_error("Unable to create directory \"\": no folder given");
    std::error_code ec;
    std::filesystem::path path(folder);
    // Without this, "a/b/" would have "a/b" as its parent, and create_directories() would make the
    // folder itself with default permissions.
    if (!path.has_filename()) path = path.parent_path();  // the trailing '/'
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    // A folder that exists already is accepted with its mode unchanged; the check below refuses a
    // file of that name.
    if (!ec && ::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) ec.assign(errno, std::generic_category());
    if (ec || !std::filesystem::is_directory(path))
        throw std::runtime_error("Unable to create directory \"" + folder + "\": " +
                                 (ec ? ec.message() : std::string("not a directory")));
}

bool isOwnFolder(const std::string& folder) {
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // lstat() on a path ending in '/' would follow a link, which is why the slashes were taken off
    // first.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & S_IWOTH) == 0;
}

int randomPdfNumber() {
    static std::mt19937 engine{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, 999999)(engine);
}

} // namespace kivora
