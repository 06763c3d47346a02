#include "app/OpenedDocument.h"

#include "../TestFiles.h"
#include "../pdf/MakePdf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sys/stat.h>

using namespace kivora;
using namespace kivora::testing;
namespace fs = std::filesystem;

namespace {

class OpenedDocumentTest : public TempFolderTest {
protected:
    OpenedDocumentTest() : TempFolderTest("opened") {}
    // The test's folder as the private temporary folder (it must be closed to others).
    std::shared_ptr<const PrivateFolder> tempDir() {
        if (!folder_) {
            fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::replace);
            folder_ = std::make_shared<const PrivateFolder>(PrivateFolder::open(dir_.string()));
        }
        return folder_;
    }
    std::shared_ptr<const PrivateFolder> folder_;
};

const std::string kOther = "<?xml version=\"1.0\"?>\n<Other x=\"1\"/>\n";

} // namespace

TEST_F(OpenedDocumentTest, AnInvoiceWithItsPdfIsReadParsedCopiedAndInterpreted) {
    const std::string pdf = testpdf::makePdf(2);
    const std::string path = write("inv.xml", testpdf::invoiceWithPdf(pdf, 76));
    const OpenedDocument doc = openDocument(path, {tempDir(), {}, false});
    EXPECT_EQ(doc.path, path);
    EXPECT_EQ(doc.kind, DocumentKind::Xml);
    DocumentText text;
    text.loadBytes(read(path));
    EXPECT_EQ(doc.text.lines(), text.lines());
    ASSERT_TRUE(doc.tree);
    EXPECT_EQ(doc.tree->caption(0).substr(0, 7), "Invoice");
    const auto* ubl = std::get_if<UblView>(&doc.reading);
    ASSERT_NE(ubl, nullptr);
    EXPECT_EQ(ubl->kind, UblKind::Ubl);
    // The PDF in memory, and a fresh name in the temporary folder for its copy,
    // which is not written until another program needs it.
    ASSERT_TRUE(doc.pdfBytes);
    EXPECT_EQ(*doc.pdfBytes, pdf);
    EXPECT_TRUE(std::regex_match(fs::path(doc.tempPdfPath).filename().string(), std::regex("[0-9]{1,6}Temp\\.PDF")));
    EXPECT_EQ(fs::path(doc.tempPdfPath).parent_path(), dir_);
    EXPECT_FALSE(fs::exists(doc.tempPdfPath));
    EXPECT_TRUE(writePdfCopy(doc));
    EXPECT_EQ(read(doc.tempPdfPath), pdf);
    struct stat st {};
    ASSERT_EQ(::stat(doc.tempPdfPath.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);  // only for this user, whatever the umask
    EXPECT_FALSE(doc.changed);
}

TEST_F(OpenedDocumentTest, EachKindOfFileStopsWhereTheWindowWouldAsk) {
    struct Case {
        const char* name;
        std::string bytes;
        bool openUnrecognised;
        DocumentKind kind;
        bool parsed;
    };
    const Case cases[] = {
        {"xml", kOther, false, DocumentKind::Xml, true},
        {"pdf", "%PDF-1.7\n%rest\n", true, DocumentKind::Pdf, false},
        {"unrecognised, not opened", "<Other x=\"1\"/>\n", false, DocumentKind::Unknown, false},
        {"unrecognised, opened", "<Other x=\"1\"/>\n", true, DocumentKind::Unknown, true},
        {"empty", "", true, DocumentKind::Unknown, false},
    };
    for (const Case& c : cases) {
        const OpenedDocument doc = openDocument(write("case.bin", c.bytes), {{}, {}, c.openUnrecognised});
        EXPECT_EQ(doc.kind, c.kind) << c.name;
        EXPECT_EQ(static_cast<bool>(doc.tree), c.parsed) << c.name;
        // An unrecognised root is read too: its view carries the message.
        const auto* ubl = std::get_if<UblView>(&doc.reading);
        EXPECT_EQ(ubl != nullptr, c.parsed) << c.name;
        if (ubl) {
            EXPECT_EQ(ubl->kind, UblKind::Unrecognised) << c.name;
        }
        EXPECT_TRUE(doc.tempPdfPath.empty()) << c.name;  // no temporary folder given
    }
}

TEST_F(OpenedDocumentTest, AVatDeclarationIsReadByTheDeclarationReader) {
    const OpenedDocument doc = openDocument(KIVORA_FIXTURES "/vat/two-declarations.xml", {});
    const auto* vat = std::get_if<VatConsignmentView>(&doc.reading);
    ASSERT_NE(vat, nullptr);
    EXPECT_EQ(vat->declarations.size(), 2u);
    EXPECT_FALSE(vat->memo.empty());
}

TEST_F(OpenedDocumentTest, FailedStepsKeepWhatTheDocumentHeld) {
    OpenedDocument doc;
    parseDocument(doc, readDocument(doc, write("first.xml", kOther)).view());
    interpretDocument(doc);
    const auto firstTree = doc.tree;

    // Malformed: the reader's message; the new text, the previous tree and its reading.
    const DocumentBytes bad = readDocument(doc, write("bad.xml", "<?xml version=\"1.0\"?>\n<a>\n<b></a>\n"));
    try {
        parseDocument(doc, bad.view());
        ADD_FAILURE() << "parsed";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
    }
    EXPECT_EQ(doc.text.count(), 3u);
    EXPECT_EQ(doc.tree, firstTree);
    EXPECT_TRUE(std::holds_alternative<UblView>(doc.reading));

    // Unreadable: the system's reason; the text stays.
    EXPECT_THROW(readDocument(doc, (dir_ / "vanished.xml").string()), std::runtime_error);
    EXPECT_EQ(doc.text.count(), 3u);

    // A new tree forgets the previous reading until it is read itself.
    parseDocument(doc, kOther);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(doc.reading));
    interpretDocument(doc);
    EXPECT_TRUE(std::holds_alternative<UblView>(doc.reading));
}

TEST_F(OpenedDocumentTest, EachPdfReplacesItsPredecessorAndSaysWhatHappened) {
    const auto take = [&](OpenedDocument& doc, const std::string& path) {
        parseDocument(doc, readDocument(doc, path).view());
        return takeEmbeddedPdf(doc, tempDir());
    };
    OpenedDocument doc;
    const std::string pdf = testpdf::makePdf(1);
    ASSERT_EQ(take(doc, write("inv.xml", testpdf::invoiceWithPdf(pdf))), EmbeddedPdf::Found);
    ASSERT_TRUE(writePdfCopy(doc));
    const std::string first = doc.tempPdfPath;
    const auto firstBytes = doc.pdfBytes;

    // No embedded PDF: reported; the previous bytes and copy are gone.
    EXPECT_EQ(take(doc, KIVORA_FIXTURES "/small-invoice.xml"), EmbeddedPdf::Missing);
    EXPECT_FALSE(doc.pdfBytes);
    EXPECT_EQ(*firstBytes, pdf);  // a preview that still holds them keeps them
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(writePdfCopy(doc));
    EXPECT_FALSE(fs::exists(doc.tempPdfPath));

    // An empty payload: nothing to report, no bytes, no file.
    EXPECT_EQ(take(doc, write("empty.xml", testpdf::invoiceWithPdf(""))), EmbeddedPdf::Empty);
    EXPECT_FALSE(doc.pdfBytes);
    EXPECT_FALSE(writePdfCopy(doc));

    // No tree at all (a document that was not parsed).
    OpenedDocument unparsed;
    readDocument(unparsed, write("unparsed.xml", testpdf::invoiceWithPdf(pdf)));
    EXPECT_EQ(takeEmbeddedPdf(unparsed, tempDir()), EmbeddedPdf::Missing);

    // A PDF file itself is copied as it is, and the bytes of the last one are forgotten.
    ASSERT_EQ(take(doc, write("inv2.xml", testpdf::invoiceWithPdf(pdf))), EmbeddedPdf::Found);
    const std::string direct = testpdf::makePdf(2);
    EXPECT_TRUE(copyPdfFile(doc, write("direct.pdf", direct), tempDir()));
    EXPECT_FALSE(doc.pdfBytes);
    EXPECT_EQ(read(doc.tempPdfPath), direct);
    EXPECT_TRUE(writePdfCopy(doc));  // the copy is there already
    EXPECT_EQ(read(doc.tempPdfPath), direct);
    EXPECT_FALSE(copyPdfFile(doc, (dir_ / "missing.pdf").string(), tempDir()));
}

TEST_F(OpenedDocumentTest, EveryInvoiceWithAPdfInTheCorpusGivesIt) {
    const fs::path folder = corpusDir() / "ubl-with-pdf";
    ASSERT_TRUE(fs::is_directory(folder)) << folder << ": the corpus lies in ../shared/corpus beside the repository";
    int documents = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        OpenedDocument doc;
        parseDocument(doc, readDocument(doc, entry.path().string()).view());
        EXPECT_EQ(takeEmbeddedPdf(doc, tempDir()), EmbeddedPdf::Found) << entry.path();
        ASSERT_TRUE(doc.pdfBytes) << entry.path();
        EXPECT_EQ(doc.pdfBytes->substr(0, 5), "%PDF-") << entry.path();
        ++documents;
    }
    EXPECT_GT(documents, 10);
}
