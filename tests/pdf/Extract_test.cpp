#include "pdf/Base64.h"
#include "pdf/ExtractPDF.h"

#include "../TestFiles.h"
#include "MakePdf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace kivora;
namespace fs = std::filesystem;

namespace {

TEST(Base64, DecodesLenientlyAsRfc4648WithPadding) {
    struct Case {
        const char* text;
        std::string bytes;
    };
    const Case cases[] = {
        {"", ""},
        {"QUJD", "ABC"},
        {"QUI", "AB"},          // padded to QUI=
        {"QQ", "A"},            // padded to QQ==
        {"Q", ""},              // a lone character completes nothing
        {"QUI=", "AB"},
        {"QQ==", "A"},
        {"  QU\tJD  REVG", "ABCDEF"},  // blanks and tabs of indented lines
        {"QU*J#D~", "ABC"},            // stray characters skipped
        {"QUJD=REVG", "ABC"},          // "=" ends the data
        {"=QUJD", ""},
        {"AP8A/w+/", std::string("\x00\xff\x00\xff\x0f\xbf", 6)},
        {"-_-_", ""},  // the URL alphabet is not RFC 4648's base64
    };
    for (const Case& c : cases) EXPECT_EQ(decodeBase64Lenient(c.text), c.bytes) << c.text;
}

TEST(Base64, RoundTripsEveryByteValueAcrossWrappedLines) {
    std::string bytes;
    for (int k = 0; k < 1000; ++k) bytes += static_cast<char>(k * 7 % 256);
    EXPECT_EQ(decodeBase64Lenient(testpdf::base64(bytes, 76, "\t    ")), bytes);
}

// The payload search on a document's text; "ABC" is QUJD, "DEF" is REVG.
TEST(ExtractPdf, FindsTheFirstPayloadByItsMarkers) {
    const std::string open = "<cbc:EmbeddedDocumentBinaryObject ";
    const std::string close = "</cbc:EmbeddedDocumentBinaryObject>";
    struct Case {
        const char* name;
        std::string document;
        std::optional<std::string> pdf;
    };
    const Case cases[] = {
        {"one line with file name",
         "<a>\n  " + open + "mimeCode=\"application/pdf\" filename=\"x.pdf\">QUJD" + close + "\n</a>", "ABC"},
        {"one line without file name", open + "mimeCode=\"application/pdf\">QUJD" + close, "ABC"},
        {"many indented lines",
         "<a>\r\n  " + open + "mimeCode=\"application/pdf\" filename=\"x.pdf\">\r\n    QUJD\r\n    REVG\r\n  " + close +
             "\r\n</a>",
         "ABCDEF"},
        {"payload starting on the tag's line", open + "mimeCode=\"application/pdf\">QU\n\t\tJD\n\t\tREVG" + close,
         "ABCDEF"},
        {"CR line ends", open + "mimeCode=\"application/pdf\">\rQUJD\rREVG\r" + close, "ABCDEF"},
        {"file name in capitals",
         open + "mimeCode=\"application/pdf\" filename=\"X.PDF\">QUJD" + close, "ABC"},
        {"MIME type in other letter case", open + "mimeCode=\"Application/PDF\">QUJD" + close, std::nullopt},
        {"no attachment", "<a>\n<b>QUJD</b>\n</a>", std::nullopt},
        {"two attachments",
         open + "mimeCode=\"application/pdf\">QUJD" + close + "\n" + open + "mimeCode=\"application/pdf\">REVG" + close,
         "ABC"},
        {"whole document on one line, file name only on a later element",
         "<a>" + open + "mimeCode=\"application/pdf\">QUJD" + close + open +
             "mimeCode=\"application/pdf\" filename=\"y.pdf\">REVG" + close + "</a>",
         "DEF"},
        {"truncated payload", "<a>\n" + open + "mimeCode=\"application/pdf\">\nQUJD\nREVG\n", ""},
        {"empty payload", open + "mimeCode=\"application/pdf\">" + close, ""},
        {"start tag split over lines, file name below",
         "<a>\n  " + open + "mimeCode=\"application/pdf\"\n      filename=\"x.pdf\">QUJD\n  REVG" + close + "\n</a>",
         "ABCDEF"},
        {"start tag split over lines, closing > alone",
         "<a>\n  " + open + "\n      mimeCode=\"application/pdf\"\n    >QUJDREVG" + close + "\n</a>", "ABCDEF"},
        {"start tag split over lines, payload below",
         open + "mimeCode=\"application/pdf\"\n  filename=\"x.pdf\"\n  >\n  QUJD\n  REVG\n" + close, "ABCDEF"},
        {"file name first, MIME type ending the tag",
         open + "filename=\"x.pdf\" mimeCode=\"application/pdf\">\n\t\t\tQUJD\n\t\t\tREVG\n\t\t" + close, "ABCDEF"},
        {"garbage characters in the payload", open + "mimeCode=\"application/pdf\">Q!U J\t*D" + close, "ABC"},
    };
    for (const Case& c : cases) EXPECT_EQ(extractPdfBytes(c.document), c.pdf) << c.name;
}

class ExtractFile : public kivora::testing::TempFolderTest {
protected:
    ExtractFile() : TempFolderTest("extract") {}
};

TEST_F(ExtractFile, WritesTheDecodedPdf) {
    const std::string pdf = testpdf::makePdf(2);
    const std::string source = write("inv.xml", testpdf::invoiceWithPdf(pdf, 76));
    const std::string target = (dir_ / "out.pdf").string();
    EXPECT_EQ(ExtractPDFFromUBL(source, target), ExtractResult::Written);
    EXPECT_EQ(read(target), pdf);
    // A second extraction replaces the file.
    write("out.pdf", "old contents that are longer than nothing");
    EXPECT_EQ(ExtractPDFFromUBL(source, target), ExtractResult::Written);
    EXPECT_EQ(read(target), pdf);
}

TEST_F(ExtractFile, DocumentWithoutPdfLeavesTheTargetAlone) {
    const std::string source = write("plain.xml", "<?xml version=\"1.0\"?>\n<Invoice/>\n");
    const std::string existing = write("existing.pdf", "%PDF-1.4 the user's own file");
    EXPECT_THROW(ExtractPDFFromUBL(source, existing), NoEmbeddedPdfError);
    EXPECT_EQ(read(existing), "%PDF-1.4 the user's own file");

    const std::string absent = (dir_ / "absent.pdf").string();
    EXPECT_THROW(ExtractPDFFromUBL(source, absent), NoEmbeddedPdfError);
    EXPECT_FALSE(fs::exists(absent));
}

TEST_F(ExtractFile, EmptyPayloadWritesNothing) {
    // A truncated file: the closing "<" never comes.
    const std::string source =
        write("cut.xml", "<a>\n<cbc:EmbeddedDocumentBinaryObject mimeCode=\"application/pdf\">\nJVBERi0xLjQK\n");
    const std::string existing = write("existing.pdf", "keep me");
    EXPECT_EQ(ExtractPDFFromUBL(source, existing), ExtractResult::Empty);
    EXPECT_EQ(read(existing), "keep me");
    const std::string absent = (dir_ / "absent.pdf").string();
    EXPECT_EQ(ExtractPDFFromUBL(source, absent), ExtractResult::Empty);
    EXPECT_FALSE(fs::exists(absent));
}

TEST_F(ExtractFile, ReportsUnreadableSourceAndUnwritableTarget) {
    const std::string missing = (dir_ / "missing.xml").string();
    try {
        ExtractPDFFromUBL(missing, (dir_ / "out.pdf").string());
        FAIL() << "no error";
    } catch (const NoEmbeddedPdfError&) {
        FAIL() << "a missing source is not a document without PDF";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(dir_ / "out.pdf"));

    const std::string source = write("inv.xml", testpdf::invoiceWithPdf(testpdf::makePdf(1)));
    EXPECT_THROW(ExtractPDFFromUBL(source, (dir_ / "no-such-folder" / "out.pdf").string()), std::runtime_error);
}

} // namespace
