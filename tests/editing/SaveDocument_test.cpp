#include "editing/SaveDocument.h"

#include "../TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace kivora;
namespace fs = std::filesystem;

namespace {

const fs::path kFixtures = fs::path(KIVORA_FIXTURES) / "editing";

class SaveDocumentTest : public kivora::testing::TempFolderTest {
protected:
    SaveDocumentTest() : TempFolderTest("save") {}
};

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
