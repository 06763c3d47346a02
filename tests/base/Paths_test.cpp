#include "base/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace kivora;
namespace fs = std::filesystem;

namespace {

mode_t modeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

TEST(Paths, PrivateTempFolderIsOwnedAndClosedOrFreshlyMade) {
    const fs::path base = fs::path(::testing::TempDir()) / ("kivora-paths-" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base);
    const std::string named = (base / ("kivora-" + std::to_string(::getuid()))).string() + "/";

    const std::string first = privateTempDir(base.string());
    EXPECT_EQ(first, named);
    EXPECT_EQ(modeOf(first) & 0777, 0700u);
    EXPECT_EQ(privateTempDir(base.string() + "/"), named);  // found again, with or without the slash

    // Loosened permissions or a link in its place: never used, a fresh private folder instead.
    ASSERT_EQ(::chmod(first.c_str(), 0755), 0);
    const std::string loose = privateTempDir(base.string());
    EXPECT_NE(loose, named);
    EXPECT_EQ(loose.rfind(named.substr(0, named.size() - 1) + "-", 0), 0u) << loose;
    EXPECT_EQ(modeOf(loose) & 0777, 0700u);
    fs::remove_all(first);
    fs::create_directory_symlink(loose, first.substr(0, first.size() - 1));
    const std::string linked = privateTempDir(base.string());
    EXPECT_NE(linked, named);
    EXPECT_TRUE(S_ISDIR(modeOf(linked)));
    fs::remove_all(base);
}

TEST(Paths, ConfigFolderFollowsXdgConfigHomeWhenAbsolute) {
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    const std::string xdg = savedXdg ? savedXdg : "";
    ::setenv("XDG_CONFIG_HOME", "/cfg/here", 1);
    EXPECT_EQ(configDirFor("kivora"), "/cfg/here/kivora/");
    ::setenv("XDG_CONFIG_HOME", "relative/cfg", 1);
    const char* home = std::getenv("HOME");
    EXPECT_EQ(configDirFor("kivora"), (home ? std::string(home) : std::string("/tmp")) + "/.config/kivora/");
    if (savedXdg) ::setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
}

} // namespace
