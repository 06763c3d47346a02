/*
 * Checks the folder that holds temporary files: which base folders are accepted, when the folder
 * named after the user is used and when a fresh one is made instead, and which files a clean-up
 * may delete. Cases arrange real folders, links, modes and owners in the test's temporary folder,
 * then look at the disk as well as at what PrivateFolder reports. Handing things to another user
 * needs root, so cases that fail to do so end as skipped, not as failed.
 */
#include "base/PrivateFolder.h"

#include "app/OpenedDocument.h"
#include "update/UpdateCheck.h"

#include "../TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace kivora;
using namespace kivora::testing;
namespace fs = std::filesystem;

namespace {

// A user id nobody here has: chown works for root, which the tests run as, and
// shows the ownership checks without a second account.
constexpr uid_t kOtherUser = 4242;

// lstat describes a link itself and not its target. The word struct is required in the return
// type, because a function called stat hides the type of that name.
struct stat lstatOf(const fs::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return st;
}

// Gives a file or folder to another user; false where only root may (not the case here).
bool giveAway(const fs::path& p) { return ::lchown(p.c_str(), kOtherUser, kOtherUser) == 0; }

class PrivateFolderTest : public TempFolderTest {
protected:
    PrivateFolderTest() : TempFolderTest("private-folder") {}
    // The expected name inside a base, built from the effective user id: user 1000 gets
    // kivora-1000.
    const std::string own_ = "kivora-" + std::to_string(::geteuid());
};

TEST_F(PrivateFolderTest, OnlyASafeBaseAndOurOwnClosedFolderInItAreUsed) {
    // When baseAccepted is false, namedUsed has no meaning, as no folder is made there. When it is
    // true, a false namedUsed means the name was taken by something unsuitable and a fresh folder
    // is expected.
    struct Case {
        const char* what;
        mode_t baseMode;
        std::function<bool(const fs::path& named)> arrange;  // false: cannot be arranged here
        bool baseAccepted;
        bool namedUsed;
    };
    const Case cases[] = {
        {"base closed to others: the folder is made", 0755, {}, true, true},
        {"base others can write, without the sticky bit: refused", 0777, {}, false, false},
        {"base group can write, without the sticky bit: refused", 0775, {}, false, false},
        {"shared sticky base: the folder is made", 01777, {}, true, true},
        {"our own closed folder there already", 01777, [](const fs::path& n) { return ::mkdir(n.c_str(), 0700) == 0; },
         true, true},
        {"the folder belongs to another user", 01777,
         [](const fs::path& n) { return ::mkdir(n.c_str(), 0700) == 0 && giveAway(n); }, true, false},
        {"the folder is open to others", 01777,
         [](const fs::path& n) { return ::mkdir(n.c_str(), 0700) == 0 && ::chmod(n.c_str(), 0755) == 0; }, true,
         false},
        {"a link to a closed folder of ours", 01777,
         [](const fs::path& n) {
             // Two levels up from the name is the test's own folder, so the target lies beside the
             // base and not in it. The loop removes it separately before each case.
             const fs::path target = n.parent_path().parent_path() / "target";
             return ::mkdir(target.c_str(), 0700) == 0 && ::symlink(target.c_str(), n.c_str()) == 0;
         },
         true, false},
        {"a file", 01777, [](const fs::path& n) { writeFile(n, "x"); return fs::exists(n); }, true, false},
    };
    // Cases that cannot be arranged are collected so that the remaining ones still run; the skip
    // is reported after the loop.
    std::string notArranged;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path base = dir_ / "base";
        // Each case starts from nothing, since a folder left by the case before would decide what
        // inBase does.
        fs::remove_all(base);
        fs::remove_all(dir_ / "target");
        fs::create_directory(base);
        // The mode is set in a separate step because the umask would take bits away from one given
        // while creating, such as the write bits of 0777.
        ASSERT_EQ(::chmod(base.c_str(), c.baseMode), 0);
        const fs::path named = base / own_;
        // An empty function means there is nothing to arrange, and the name is free when inBase is
        // called.
        if (c.arrange && !c.arrange(named)) {
            notArranged += std::string(" ") + c.what + ";";
            continue;
        }
        // path() is compared with the resolved base, so the test also holds where the temporary
        // folder is itself reached through a link.
        const std::string realBase = fs::canonical(base).string() + "/";

        if (!c.baseAccepted) {
            EXPECT_FALSE(isSafeBaseFolder(base.string()));
            EXPECT_THROW(PrivateFolder::inBase(base.string()), std::runtime_error);
            // The next candidate is taken instead, and nothing was made in the refused one.
            fs::create_directories(dir_ / "next");
            // Candidates are tried in the order given: the refused base comes first, so the result
            // must lie in the second.
            const PrivateFolder next = openPrivateTempFolder({base.string(), (dir_ / "next").string()});
            EXPECT_EQ(next.path(), fs::canonical(dir_ / "next").string() + "/" + own_ + "/");
            EXPECT_TRUE(fs::is_empty(base));
            continue;
        }
        // Kept outside the block, because the path is needed after the folder object has been
        // destroyed.
        std::string used;
        {
            const PrivateFolder folder = PrivateFolder::inBase(base.string());
            used = folder.path();
            const struct stat st = lstatOf(used);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_EQ(st.st_uid, ::geteuid());
            // The mask 07777 takes in the set-id and sticky bits too, so exactly 0700 is required
            // and not just the nine permission bits.
            EXPECT_EQ(st.st_mode & 07777, 0700u);
            if (c.namedUsed) {
                EXPECT_EQ(used, realBase + own_ + "/");
                EXPECT_FALSE(folder.removedAtEnd());
            } else {
                const std::string fresh = realBase + own_ + "-";
                // rfind with start 0 can only match at the beginning, so this asks whether the
                // path starts with the expected prefix.
                EXPECT_EQ(used.rfind(fresh, 0), 0u) << used;
                EXPECT_EQ(used.size(), fresh.size() + 7) << used;  // six random letters and the '/'
                EXPECT_TRUE(folder.removedAtEnd());
            }
            folder.writeFile("1Temp.PDF", "%PDF-1.4");
            EXPECT_EQ(readFile(used + "1Temp.PDF"), "%PDF-1.4");
            EXPECT_EQ(lstatOf(used + "1Temp.PDF").st_mode & 07777, 0600u);
        }
        // A fallback folder goes at the end with its files; the named one stays.
        EXPECT_EQ(fs::exists(used + "1Temp.PDF"), c.namedUsed);
        // The block above has ended, so the destructor has run: a fresh folder is gone by now, the
        // named one is still there for the next use.
        EXPECT_EQ(fs::exists(used), c.namedUsed);
        if (fs::exists(dir_ / "target")) {
            EXPECT_TRUE(fs::is_empty(dir_ / "target"));  // never written through the link
        }
    }
    if (!notArranged.empty()) GTEST_SKIP() << "not arranged here (chown needs root):" << notArranged;
}

TEST_F(PrivateFolderTest, FilesAreMadeAndDeletedInTheHeldFolderNeverThroughALink) {
    fs::create_directory(dir_ / "own");
    fs::permissions(dir_ / "own", fs::perms::owner_all, fs::perm_options::replace);
    const PrivateFolder folder = PrivateFolder::open((dir_ / "own").string());
    fs::create_directory(dir_ / "elsewhere");
    writeFile(dir_ / "elsewhere" / "victim", "keep");

    // A link of the file's name inside: replaced, the file it points to untouched.
    fs::create_symlink(dir_ / "elsewhere" / "victim", dir_ / "own" / "2Temp.PDF");
    folder.writeFile("2Temp.PDF", "new");
    EXPECT_EQ(readFile(dir_ / "elsewhere" / "victim"), "keep");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_ / "own" / "2Temp.PDF")));
    EXPECT_EQ(readFile(dir_ / "own" / "2Temp.PDF"), "new");

    // The folder's name moved away and a link put in its place: the held folder is still used.
    fs::rename(dir_ / "own", dir_ / "moved");
    // The old path now leads elsewhere. Writing by path would put 3Temp.PDF there; working from
    // the folder that was opened puts it in moved.
    fs::create_directory_symlink(dir_ / "elsewhere", dir_ / "own");
    folder.writeFile("3Temp.PDF", "pdf");
    EXPECT_TRUE(folder.isRegularFile("3Temp.PDF"));
    EXPECT_EQ(readFile(dir_ / "moved" / "3Temp.PDF"), "pdf");
    folder.remove("2Temp.PDF");
    EXPECT_FALSE(fs::exists(dir_ / "moved" / "2Temp.PDF"));
    // Only victim is there: neither the write nor the removal above went through the new link.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "elsewhere"), fs::directory_iterator()), 1);
    // A name that leads out of the folder is refused by throwing, and nothing is made beside it.
    EXPECT_THROW(folder.writeFile("../escape", "x"), std::runtime_error);
    EXPECT_FALSE(fs::exists(dir_ / "escape"));

    // Only a folder closed to others is taken as it is.
    fs::permissions(dir_ / "elsewhere", fs::perms::owner_all | fs::perms::group_read, fs::perm_options::replace);
    // Read permission for the group is already enough to be refused; nobody else needs to be able
    // to write.
    EXPECT_THROW(PrivateFolder::open((dir_ / "elsewhere").string()), std::runtime_error);
    fs::permissions(dir_ / "elsewhere", fs::perms::owner_all, fs::perm_options::replace);
    // The link's target is closed again by the line above, so the link is the only reason left to
    // refuse.
    EXPECT_THROW(PrivateFolder::open((dir_ / "own").string()), std::runtime_error);  // a link
}

TEST_F(PrivateFolderTest, OnlyOurOwnLeftoversOlderThanADayAreRemoved) {
    fs::create_directory(dir_ / "own");
    fs::permissions(dir_ / "own", fs::perms::owner_all, fs::perm_options::replace);
    const PrivateFolder folder = PrivateFolder::open((dir_ / "own").string());
    // 25 and 23 hours lie on either side of the 24-hour limit passed below, with an hour to spare
    // for a slow run.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(25);
    const auto recent = fs::file_time_type::clock::now() - std::chrono::hours(23);
    // Foreign is a plain file given to another user. Link and Folder carry a name that would
    // match, so only their kind can save them.
    enum Kind { File, Foreign, Link, Folder };
    struct Case {
        const char* name;
        Kind kind;
        bool isOld;
        bool removed;
    };
    const Case cases[] = {
        {"123456Temp.PDF", File, true, true},
        {"Temp.PDF", File, true, true},
        {"setup-Kivora.exe", File, true, true},
        {"versie.veltra", File, true, true},
        {".part-abcDEF012345", File, true, true},  // a write cut short
        {"77Temp.PDF", File, false, false},        // still in use, perhaps by another window
        {"1234567Temp.PDF", File, true, false},    // not a name we give
        {"notes.txt", File, true, false},
        {"88Temp.PDF", Foreign, true, false},
        {"99Temp.PDF", Link, true, false},
        {"11Temp.PDF", Folder, true, false},
    };
    writeFile(dir_ / "outside", "x");
    for (const Case& c : cases) {
        const fs::path p = dir_ / "own" / c.name;
        if (c.kind == Link) fs::create_symlink(dir_ / "outside", p);
        else if (c.kind == Folder) fs::create_directory(p);
        else writeFile(p, "x");
        if (c.kind == Foreign && !giveAway(p)) GTEST_SKIP() << "chown needs root";
        // Setting the time through a link would change the file it points to, so links are left
        // out. It comes after the write, which would set the time to now.
        if (c.kind != Link) fs::last_write_time(p, c.isOld ? old : recent);
    }
    // The link's target is made old as well, so a recent target cannot be the reason that the link
    // stays.
    fs::last_write_time(dir_ / "outside", old);

    // A name must match one of the two patterns, and the entry must also pass the checks on age,
    // owner and kind.
    const std::size_t removed = folder.removeLeftovers(
        [](std::string_view name) { return isTemporaryPdfName(name) || isUpdateFileName(name); },
        std::chrono::hours(24));
    // symlink_status looks at the entry itself, so a link counts as present whatever its target.
    for (const Case& c : cases) EXPECT_EQ(fs::exists(fs::symlink_status(dir_ / "own" / c.name)), !c.removed) << c.name;
    // The first five cases are the ones to be removed; the returned count has to agree with what
    // is gone from the disk.
    EXPECT_EQ(removed, 5u);
    EXPECT_TRUE(fs::exists(dir_ / "outside"));
}

} // namespace
