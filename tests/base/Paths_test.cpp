/*
 * Checks where settings are kept and which folders count as the user's own. The first case changes
 * environment variables to walk through the sources in their order of preference, and Environment
 * restores the old values when it goes out of scope. The second makes a real folder, then changes
 * its mode and owner step by step, with a link and a missing path in between, and asks isOwnFolder
 * again.
 */
#include "base/Paths.h"

#include "../TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <filesystem>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kivora;
namespace fs = std::filesystem;

namespace {

// Sets or clears environment variables for one test and puts them back after it.
class Environment {
public:
    void set(const char* name, const char* value) {
        // Only the first change of a name saves the old value; a later one would save the test's
        // own value. An empty optional records that the variable was not set.
        if (!saved_.contains(name)) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~Environment() {
        for (const auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(Paths, ConfigFolderFollowsXdgConfigHomeElseTheHomeFolderElseThePasswordDatabase) {
    const passwd* entry = ::getpwuid(::geteuid());
    ASSERT_NE(entry, nullptr);
    // Copied at once, because a later getpwuid call may overwrite the entry it returned.
    const std::string databaseHome = entry->pw_dir;
    Environment env;
    env.set("XDG_CONFIG_HOME", "/cfg/here");
    env.set("HOME", "/home/someone");
    EXPECT_EQ(configDirFor("kivora"), "/cfg/here/kivora/");
    env.set("XDG_CONFIG_HOME", "relative/cfg");  // only an absolute one counts
    EXPECT_EQ(configDirFor("kivora"), "/home/someone/.config/kivora/");
    // Without HOME (or with a relative one), never a shared folder: the user's home from the system.
    env.set("XDG_CONFIG_HOME", nullptr);
    // The cast gives the list one element type; a bare nullptr beside string literals would not
    // compile.
    for (const char* home : {static_cast<const char*>(nullptr), "", "relative"}) {
        env.set("HOME", home);
        EXPECT_EQ(homeDir(), databaseHome) << (home ? home : "unset");
        EXPECT_EQ(configDirFor("kivora"), databaseHome + "/.config/kivora/") << (home ? home : "unset");
    }
}

class OwnFolder : public kivora::testing::TempFolderTest {
protected:
    OwnFolder() : TempFolderTest("own-folder") {}
};

TEST_F(OwnFolder, OnlyARealFolderOfThisUserThatOthersCannotWriteIsOurs) {
    const fs::path made = dir_ / "parent" / "kivora";
    createFolder(made.string() + "/");
    struct stat st {};
    ASSERT_EQ(::lstat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);  // the settings folder itself is closed to others
    EXPECT_TRUE(isOwnFolder(made.string() + "/"));

    fs::create_directory_symlink(made, dir_ / "link");
    EXPECT_FALSE(isOwnFolder((dir_ / "link").string() + "/"));
    EXPECT_FALSE(isOwnFolder((dir_ / "missing").string()));
    // Write permission for others is what disqualifies a folder: 0777 is refused, while 0755 is
    // accepted although others can read it.
    ASSERT_EQ(::chmod(made.c_str(), 0777), 0);
    EXPECT_FALSE(isOwnFolder(made.string()));
    ASSERT_EQ(::chmod(made.c_str(), 0755), 0);
    EXPECT_TRUE(isOwnFolder(made.string()));
    // Comes last so that a run without root has made all the other checks before it is skipped.
    if (::chown(made.c_str(), 4242, 4242) != 0) GTEST_SKIP() << "chown needs root";
    EXPECT_FALSE(isOwnFolder(made.string()));
}

} // namespace
