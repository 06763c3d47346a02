#include "editing/SaveDocument.h"

#include "base/Files.h"

#include "../TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <optional>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kivora;
namespace fs = std::filesystem;

namespace {

const fs::path kFixtures = fs::path(KIVORA_FIXTURES) / "editing";

class SaveDocumentTest : public kivora::testing::TempFolderTest {
protected:
    SaveDocumentTest() : TempFolderTest("save") {}
};

enum class Outcome { Saved, ReadOnly, NotRegular, TooLarge, OtherError };

Outcome saveText(const fs::path& target, const std::string& bytes) {
    DocumentText text;
    text.loadBytes(bytes);
    try {
        saveDocumentText(text, target);
        return Outcome::Saved;
    } catch (const FileRefused& e) {
        return e.reason() == FileRefused::Reason::ReadOnly ? Outcome::ReadOnly : Outcome::NotRegular;
    } catch (const std::runtime_error& e) {
        return std::string(e.what()).find("File too large") != std::string::npos ? Outcome::TooLarge
                                                                                  : Outcome::OtherError;
    }
}

// The same save in a child process that first takes on `limits` (another
// user, a file-size limit); a child the limits fail in, or killed by a
// signal, is an OtherError.
Outcome saveTextInChild(const fs::path& target, const std::string& bytes, const std::function<bool()>& limits) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(limits() ? static_cast<int>(saveText(target, bytes)) : static_cast<int>(Outcome::OtherError));
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return Outcome::OtherError;
    return static_cast<Outcome>(WEXITSTATUS(status));
}

// A member (uid 2000) of the group (3000) that shares a file of user 2001.
bool becomeGroupMember() {
    const gid_t groups[] = {3000};
    return ::setgroups(1, groups) == 0 && ::setgid(2000) == 0 && ::setuid(2000) == 0;
}

// Writes past 64 bytes fail with EFBIG, as under `ulimit -f` in a program that ignores SIGXFSZ.
bool limitFileSize() {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64, 64};
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// Every name under a folder, links not followed.
std::set<std::string> listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder)) names.insert(fs::relative(e.path(), folder).string());
    return names;
}

struct Owner {
    uid_t uid;
    gid_t gid;
    mode_t mode;
};

Owner ownerOf(const fs::path& file) {
    struct stat st {};
    EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
    return {st.st_uid, st.st_gid, st.st_mode & 07777};
}

// A file of 2001:3000, mode 0660, in a folder everyone may write to.
fs::path groupSharedFile(const fs::path& folder, const std::string& bytes) {
    ::chmod(folder.c_str(), 0777);
    const fs::path file = folder / "doc.xml";
    kivora::testing::writeFile(file, bytes);
    EXPECT_EQ(::chown(file.c_str(), 2001, 3000), 0);
    ::chmod(file.c_str(), 0660);
    return file;
}

} // namespace

TEST(SaveAsName, AppendsXmlUnlessTheExtensionIsXmlInAnyCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"/tmp/out", "/tmp/out.xml"},
        {"/tmp/out.xml", "/tmp/out.xml"},
        {"/tmp/out.XmL", "/tmp/out.XmL"},
        {"/tmp/out.txt", "/tmp/out.txt.xml"},
        {"/tmp/out.xml.bak", "/tmp/out.xml.bak.xml"},
        {"/tmp/my.folder/out", "/tmp/my.folder/out.xml"},  // a dot before the last "/" is no extension
        {"/tmp/out.", "/tmp/out..xml"},
        {"/tmp/.xml", "/tmp/.xml"},
        {"out", "out.xml"},
    };
    for (const auto& [chosen, written] : cases) EXPECT_EQ(saveAsName(chosen), written) << chosen;
}

TEST_F(SaveDocumentTest, UnchangedTextIsWrittenBackByteForByte) {
    const std::string variants[] = {
        read(kFixtures / "parties-crlf.xml"),
        read(kFixtures / "parties-utf16le.xml"),
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<a/>\n",          // UTF-8 mark, LF
        "\xFE\xFF\0<\0a\0/\0>\0\r",                              // UTF-16 BE, CR, final break
        "<?xml version=\"1.0\"?>\r<a>\xC3\xA9</a>",              // CR, no final break
    };
    for (const std::string& bytes : variants) {
        ASSERT_FALSE(bytes.empty());
        DocumentText text;
        text.loadBytes(bytes);
        const fs::path target = dir_ / "out.xml";
        saveDocumentText(text, target);
        EXPECT_EQ(read(target), bytes);
    }
    // The fixtures really are what they say.
    EXPECT_NE(read(kFixtures / "parties-crlf.xml").find("\r\n"), std::string::npos);
    EXPECT_EQ(read(kFixtures / "parties-utf16le.xml").substr(0, 2), "\xFF\xFE");
}

TEST_F(SaveDocumentTest, ReplacesTheFileKeepingItsPermissions) {
    const fs::path target = dir_ / "doc.xml";
    write(target, "old content that is longer than the new one\n");
    ::chmod(target.c_str(), 0640);
    DocumentText text;
    text.loadBytes("<a/>\n");
    saveDocumentText(text, target);
    EXPECT_EQ(read(target), "<a/>\n");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    for (const auto& entry : fs::directory_iterator(dir_)) EXPECT_EQ(entry.path().filename(), "doc.xml");
}

TEST_F(SaveDocumentTest, FailureLeavesTheTargetAsItWas) {
    DocumentText text;
    text.loadBytes("<a/>\n");
    EXPECT_THROW(saveDocumentText(text, dir_ / "missing" / "doc.xml"), std::runtime_error);
    fs::create_directories(dir_ / "folder.xml");
    EXPECT_THROW(saveDocumentText(text, dir_ / "folder.xml"), std::runtime_error);
    EXPECT_TRUE(fs::is_directory(dir_ / "folder.xml"));
    EXPECT_EQ(text.lines(), std::vector<std::string>{"<a/>"});
}

TEST_F(SaveDocumentTest, ReadOnlyFolderWritesAWritableFileInPlaceAndRefusesAReadOnlyOne) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    const fs::path folder = dir_ / "locked";
    fs::create_directories(folder);
    write(folder / "open.xml", "a much longer old text than the new one\n");
    write(folder / "closed.xml", "old\n");
    ::chmod((folder / "closed.xml").c_str(), 0444);
    ::chmod(folder.c_str(), 0555);
    DocumentText text;
    text.loadBytes("<new/>\n");
    saveDocumentText(text, folder / "open.xml");
    EXPECT_EQ(read(folder / "open.xml"), "<new/>\n");
    EXPECT_THROW(saveDocumentText(text, folder / "closed.xml"), std::runtime_error);
    EXPECT_EQ(read(folder / "closed.xml"), "old\n");
    EXPECT_THROW(saveDocumentText(text, folder / "new.xml"), std::runtime_error);
    ::chmod(folder.c_str(), 0755);
}

// Each case makes a target in a folder of its own, saves new text to it and
// looks at what the name leads to and at everything else in the folder, which
// must be as it was (no temporary file left, no link replaced by a file).
TEST_F(SaveDocumentTest, SaveCases) {
    const std::string kOld = "<old/>\n";
    const std::string kNew = "<new>" + std::string(190, 'x') + "</new>\n";  // past the 64-byte limit below
    const std::string longName = std::string(246, 'n') + ".xml";           // 250 bytes
    struct Case {
        const char* what;
        bool asSuperuser;                                 // needs to give files to other users
        std::function<fs::path(const fs::path&)> make;    // the name saved to, in the given folder
        std::function<bool()> childLimits;                // empty: saved by this process
        Outcome outcome;
        std::optional<std::string> contents;              // of the file the name leads to afterwards
        std::function<void(const fs::path&)> check;       // anything more, given the name saved to
    };
    const Case cases[] = {
        {"a link: the file it names gets the text, the link stays", false,
         [&](const fs::path& d) {
             fs::create_directories(d / "real");
             kivora::testing::writeFile(d / "real" / "doc.xml", kOld);
             fs::create_symlink("real/doc.xml", d / "link.xml");
             return d / "link.xml";
         },
         {}, Outcome::Saved, kNew,
         [](const fs::path& name) {
             EXPECT_TRUE(fs::is_symlink(name));
             EXPECT_EQ(fs::read_symlink(name), "real/doc.xml");
         }},
        {"mode 0444 is refused, even for the superuser", false,
         [&](const fs::path& d) {
             kivora::testing::writeFile(d / "doc.xml", kOld);
             ::chmod((d / "doc.xml").c_str(), 0444);
             return d / "doc.xml";
         },
         {}, Outcome::ReadOnly, kOld, [](const fs::path& name) { EXPECT_EQ(ownerOf(name).mode, 0444u); }},
        {"a pipe is refused, without waiting for a reader", false,
         [](const fs::path& d) {
             EXPECT_EQ(::mkfifo((d / "doc.xml").c_str(), 0666), 0);
             return d / "doc.xml";
         },
         {}, Outcome::NotRegular, std::nullopt, [](const fs::path& name) { EXPECT_TRUE(fs::is_fifo(name)); }},
        {"a name of 250 bytes", false,
         [&](const fs::path& d) {
             kivora::testing::writeFile(d / longName, kOld);
             return d / longName;
         },
         {}, Outcome::Saved, kNew, {}},
        {"owner and group kept by the superuser", true, [&](const fs::path& d) { return groupSharedFile(d, kOld); }, {},
         Outcome::Saved, kNew,
         [](const fs::path& name) {
             const Owner o = ownerOf(name);
             EXPECT_EQ(o.uid, 2001u);
             EXPECT_EQ(o.gid, 3000u);
             EXPECT_EQ(o.mode, 0660u);
         }},
        {"owner and group kept by a group member, who writes in place", true,
         [&](const fs::path& d) { return groupSharedFile(d, kOld); }, becomeGroupMember, Outcome::Saved, kNew,
         [](const fs::path& name) {
             const Owner o = ownerOf(name);
             EXPECT_EQ(o.uid, 2001u);
             EXPECT_EQ(o.gid, 3000u);
             EXPECT_EQ(o.mode, 0660u);
         }},
        {"a file-size limit: EFBIG, the file as it was", false,
         [&](const fs::path& d) {
             kivora::testing::writeFile(d / "doc.xml", kOld);
             return d / "doc.xml";
         },
         limitFileSize, Outcome::TooLarge, kOld, {}},
        {"a file-size limit while writing in place: fails before overwriting", true,
         [&](const fs::path& d) { return groupSharedFile(d, kOld); },
         [] { return limitFileSize() && becomeGroupMember(); }, Outcome::TooLarge, kOld, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.asSuperuser && ::geteuid() != 0) continue;  // only the superuser gives files away
        const fs::path folder = dir_ / ("case" + std::to_string(++n));
        fs::create_directories(folder);
        const fs::path name = c.make(folder);
        const std::set<std::string> before = listing(folder);
        const Outcome got = c.childLimits ? saveTextInChild(name, kNew, c.childLimits) : saveText(name, kNew);
        EXPECT_EQ(static_cast<int>(got), static_cast<int>(c.outcome));
        if (c.contents) {
            EXPECT_EQ(read(name), *c.contents);
        }
        EXPECT_EQ(listing(folder), before);
        if (c.check) c.check(name);
    }
}
