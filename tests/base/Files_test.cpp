/*
 * Runs the file helpers against real files, pipes, links and sparse files in a scratch directory.
 * Reading is held to exact bytes, to the system's own error text and to refusal of what is not a
 * regular file or is too large. Writing is held to replacing the target in one piece, with its
 * mode kept and no stray files beside it. The tests share a fixture that empties its directory
 * before each test, so a count of directory entries can be exact.
 */
#include "base/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kivora;
namespace fs = std::filesystem;

namespace {

// The directory name carries the process id, so test processes running side by side do not meet.
// SetUp clears it first, because a run that died before TearDown may have left files under a
// reused id.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(::testing::TempDir()) / ("kivora-files-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path write(const std::string& name, const std::string& bytes) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the path is handed out. Binary mode keeps line breaks as given.
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return dir_ / name;
    }
    // Turns a thrown std::runtime_error into its message, so a test can compare text. When nothing
    // is thrown, "no error" comes back and fails the comparison; an exception of another type
    // passes through and fails the test.
    std::string errorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "no error";
    }

    fs::path dir_;
};

TEST_F(FilesTest, ReadingGivesEveryByteOrTheSystemsReason) {
    // The length 6 is needed because the second byte is NUL, where a plain literal would end after
    // "a".
    const std::string bytes("a\0\r\n\xFF" "z", 6);
    EXPECT_EQ(readFileBytes(write("b.bin", bytes)), bytes);
    EXPECT_EQ(readFileBytes(write("empty", "")), "");
    const std::string missing = errorOf([&] { readFileBytes(dir_ / "missing.xml"); });
    EXPECT_EQ(missing, "Unable to open file \"" + (dir_ / "missing.xml").string() + "\": No such file or directory");
    EXPECT_NE(errorOf([&] { readFileBytes(dir_); }).find("Is a directory"), std::string::npos);
}

TEST_F(FilesTest, FirstLineStopsAtTheFirstBreakWithin64KiB) {
    struct Case { std::string bytes; std::string line; };
    // A lone CR, a lone LF and CR LF each end the line and are left out of it. Without a break the
    // result is the whole file or its first 65536 bytes, as with the 100000 q's.
    const std::vector<Case> cases = {
        {"EN - English\r\nx", "EN - English"},
        {"a\rb", "a"},
        {"\nb", ""},
        {"no break", "no break"},
        {"", ""},
        {std::string(100000, 'q') + "\n", std::string(65536, 'q')},
    };
    for (const auto& c : cases) EXPECT_EQ(readFirstLine(write("f", c.bytes)), c.line) << c.bytes.substr(0, 20);
    EXPECT_NE(errorOf([&] { readFirstLine(dir_ / "missing"); }).find("Unable to open file"), std::string::npos);
}

// Reading stops before the first byte at anything but a regular file of at
// most 2 GiB: a pipe with no writer (whose blocking open would never return),
// a link to an endless device, a sparse file just over the limit.
TEST_F(FilesTest, ReadingRefusesPipesDevicesAndFilesOverTheLimitAtOnce) {
    ASSERT_EQ(::mkfifo((dir_ / "pipe.xml").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir_ / "zero.xml");
    const fs::path huge = write("huge.xml", "");
    ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(kMaxFileBytes + 1)), 0);
    const fs::path largest = write("largest.xml", "");
    // One byte less than the file above, so the pair pins the limit itself as the last accepted
    // size.
    ASSERT_EQ(::truncate(largest.c_str(), static_cast<off_t>(kMaxFileBytes)), 0);

    const std::pair<fs::path, FileRefused::Reason> cases[] = {
        {dir_ / "pipe.xml", FileRefused::Reason::NotRegular},
        {dir_ / "zero.xml", FileRefused::Reason::NotRegular},
        {huge, FileRefused::Reason::TooLarge},
    };
    // Each reader must refuse each path in the same way, nine combinations in all.
    const std::function<void(const fs::path&)> readers[] = {
        [](const fs::path& p) { readFileBytes(p); },
        [](const fs::path& p) { readFirstLine(p); },
        [](const fs::path& p) { openFileForReading(p); },
    };
    for (const auto& [path, reason] : cases)
        for (const auto& reader : readers) {
            try {
                reader(path);
                // Records the failure without leaving the loop, so the other combinations still
                // run.
                ADD_FAILURE() << path << " was read";
            } catch (const FileRefused& e) {
                EXPECT_EQ(e.reason(), reason) << path;
                // The path is reported as it was passed in: for zero.xml that is the link, not
                // /dev/zero.
                EXPECT_EQ(e.path(), path.string());
                EXPECT_EQ(std::string(e.what()), path.string() + ": " + FileRefused::text(reason));
            }
        }
    // Exactly at the limit is still a document; the descriptor handed out blocks again.
    const FileDescriptor fd = openFileForReading(largest);
    EXPECT_EQ(::fcntl(fd.get(), F_GETFL) & O_NONBLOCK, 0);
    // The bytes of a file extended by truncate read as NUL. NUL is no line break, so the line runs
    // to its 65536 byte cap.
    EXPECT_EQ(readFirstLine(largest), std::string(65536, '\0'));
}

TEST_F(FilesTest, AtomicWriteReplacesTheFileKeepsItsModeAndLeavesNothingElse) {
    const fs::path target = write("doc.xml", "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    writeFileAtomically(target, "new bytes");
    EXPECT_EQ(readFileBytes(target), "new bytes");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The program's own files never write through a link put under their name.
    const fs::path elsewhere = write("elsewhere", "untouched");
    fs::create_symlink(elsewhere, dir_ / "own.cfg");
    writeFileAtomically(dir_ / "own.cfg", "settings");
    EXPECT_FALSE(fs::is_symlink(dir_ / "own.cfg"));
    EXPECT_EQ(readFileBytes(elsewhere), "untouched");
    // Both go away so that only doc.xml and fresh.xml remain for the count of 2 below; a leftover
    // temporary file would make it 3.
    fs::remove(elsewhere);
    fs::remove(dir_ / "own.cfg");
    writeFileAtomically(dir_ / "fresh.xml", "");
    EXPECT_EQ(readFileBytes(dir_ / "fresh.xml"), "");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);

    const fs::path nowhere = dir_ / "no-such-folder" / "x.xml";
    EXPECT_NE(errorOf([&] { writeFileAtomically(nowhere, "x"); }).find("Unable to create file"), std::string::npos);
    // A failed write must not create the missing folder either.
    EXPECT_FALSE(fs::exists(nowhere.parent_path()));
    deleteFileQuietly(dir_ / "fresh.xml");
    deleteFileQuietly(dir_ / "fresh.xml");  // already gone: still quiet
    EXPECT_FALSE(fs::exists(dir_ / "fresh.xml"));
}

} // namespace
