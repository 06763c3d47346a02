#include "base/Paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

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

bool isPrivateFolder(const std::string& folder) {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 0777) == 0700;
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

std::string baseTempDir() {
    for (const char* name : {"TEMP", "TMP", "TMPDIR"}) {
        const std::string v = env(name);
        if (!v.empty()) return withSlash(v);
    }
    return withSlash(std::filesystem::temp_directory_path().string());
}

std::string privateTempDir(const std::string& base) {
    const std::string folder = withSlash(base) + "kivora-" + std::to_string(::getuid());
    if (::mkdir(folder.c_str(), 0700) == 0) {
        ::chmod(folder.c_str(), 0700);
        if (isPrivateFolder(folder)) return folder + "/";
    } else if (errno == EEXIST && isPrivateFolder(folder)) {
        return folder + "/";
    }
    // Taken by someone else, a link, or with loose permissions: use a fresh one.
    std::string pattern = folder + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("Unable to create a private temporary folder in \"" + base + "\": " +
                                 std::strerror(errno));
    return pattern + "/";
}

std::string configDirFor(const std::string& executableBaseName) {
    std::string root = env("XDG_CONFIG_HOME");
    if (root.empty() || root.front() != '/') {
        const std::string home = env("HOME");
        root = (home.empty() ? std::string("/tmp") : home) + "/.config";
    }
    return withSlash(root) + executableBaseName + "/";
}

void createFolder(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder))
        throw std::runtime_error("Unable to create directory \"" + folder + "\": " +
                                 (ec ? ec.message() : std::string("not a directory")));
}

int randomPdfNumber() {
    static std::mt19937 engine{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, 999999)(engine);
}

} // namespace kivora
