/*
 * Checks the way from base64 text to a PDF on disk in three layers: the lenient decoder alone, the
 * choice of the attachment in a parsed XML document, and the extraction from one file into
 * another. The first two layers run through tables of cases in memory. The file tests build an
 * invoice around a generated PDF in a temporary folder, extract it and compare bytes. They also
 * hold the extraction to leaving the target as it was, or absent, when there is nothing to write.
 */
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
        // A std::string and not a C string, because expected bytes may include NUL: the case of
        // six bytes starts with one and has to give its length explicitly.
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
    // The input text is printed on failure, since the cases have no names of their own.
    for (const Case& c : cases) EXPECT_EQ(decodeBase64Lenient(c.text), c.bytes) << c.text;
}

TEST(Base64, RoundTripsEveryByteValueAcrossWrappedLines) {
    std::string bytes;
    // 7 and 256 share no factor, so any 256 consecutive k give every byte value once. 1000 is 3 x
    // 333 + 1, so the encoded text also ends in a group padded with "==".
    for (int k = 0; k < 1000; ++k) bytes += static_cast<char>(k * 7 % 256);
    // Wrapping at 76 puts a newline, a tab and four blanks between the lines, and the decoder has
    // to skip them even where they fall inside the data.
    EXPECT_EQ(decodeBase64Lenient(testpdf::base64(bytes, 76, "\t    ")), bytes);
}

TEST(Base64, DecodesPiecesOfAnyLengthPastItsWorkingBuffer) {
    // 100 000 bytes decode through the decoder's buffer several times over;
    // the pieces cut groups of four at every offset.
    std::string bytes;
    // The pattern repeats every 251 bytes. As 251 is a prime, repeats do not line up with groups
    // of three bytes or with a buffer sized in powers of two, so a lost or doubled block shows in
    // the comparison.
    for (int k = 0; k < 100000; ++k) bytes += static_cast<char>(k * 31 % 251);
    const std::string text = testpdf::base64(bytes, 76, " ");
    std::string out;
    out.reserve(bytes.size());
    Base64Decoder decoder;
    std::size_t at = 0;
    // The lengths run 1, 8, 15, 22 and so on, so the pieces start at 0, 1, 9, 24, 46. The last
    // piece may reach past the end: substr shortens it, and at then ends the loop.
    for (std::size_t length = 1; at < text.size(); length = length % 9000 + 7) {
        // Each call adds to the same out, and a group of four cut by the end of a piece has to be
        // carried over to the next call.
        decoder.feed(std::string_view(text).substr(at, length), out);
        at += length;
    }
    // The result is complete only after finish, so the comparison must not come before it.
    decoder.finish(out);
    EXPECT_EQ(out, bytes);
}

// The attachment taken from the parsed document; "ABC" is QUJD, "DEF" is REVG.
TEST(ExtractPdf, TakesTheFirstPdfElementsOwnText) {
    // Ends in a blank and leaves the tag open, so that each case can add its own attributes and
    // its own closing bracket.
    const std::string open = "<cbc:EmbeddedDocumentBinaryObject ";
    const std::string close = "</cbc:EmbeddedDocumentBinaryObject>";
    const std::string pdfOpen = open + "mimeCode=\"application/pdf\">";
    // Wraps a fragment in one root element that binds cbc and x to the same namespace; without
    // these bindings the prefixes in the cases would be undeclared.
    const auto doc = [](const std::string& body) {
        return "<Invoice xmlns:cbc=\"urn:cbc\" xmlns:x=\"urn:cbc\">\n" + body + "\n</Invoice>";
    };
    struct Case {
        const char* name;
        std::string document;
        // Two kinds of nothing are kept apart: nullopt means that no element qualifies, an empty
        // string that one does but its payload decodes to no bytes.
        std::optional<std::string> pdf;
    };
    // The expected bytes show which text was taken. In the garbage case &#82; is the letter R, so
    // the payload reads QUJDREVG once the stray characters are skipped; in the CDATA case QU, JDRE
    // and VG join to the same text.
    const Case cases[] = {
        {"one line with file name", doc("  " + open + "mimeCode=\"application/pdf\" filename=\"x.pdf\">QUJD" + close),
         "ABC"},
        {"many indented CRLF lines",
         doc("  " + open + "mimeCode=\"application/pdf\" filename=\"x.pdf\">\r\n    QUJD\r\n    REVG\r\n  " + close),
         "ABCDEF"},
        {"one line without file name", doc(pdfOpen + "QUJD" + close), "ABC"},
        {"file name in capitals", doc(open + "mimeCode=\"application/pdf\" filename=\"X.PDF\">QUJD" + close), "ABC"},
        {"payload starting on the tag's line", doc(pdfOpen + "QU\n\t\tJD\n\t\tREVG" + close), "ABCDEF"},
        {"start tag split over lines, file name below",
         doc("  " + open + "mimeCode=\"application/pdf\"\n      filename=\"x.pdf\">QUJD\n  REVG" + close), "ABCDEF"},
        {"start tag split over lines, payload below",
         doc(open + "mimeCode=\"application/pdf\"\n  filename=\"x.pdf\"\n  >\n  QUJD\n  REVG\n" + close), "ABCDEF"},
        {"CR line ends", doc(pdfOpen + "\rQUJD\rREVG\r" + close), "ABCDEF"},
        {"start tag split over lines, closing > alone",
         doc("  " + open + "\n      mimeCode=\"application/pdf\"\n    >QUJDREVG" + close), "ABCDEF"},
        {"file name first, MIME type last", doc(open + "filename=\"x.pdf\" mimeCode=\"application/pdf\">\n\tQUJD" + close),
         "ABC"},
        {"garbage characters and references in the payload", doc(pdfOpen + "Q!U J\t*D&#82;EVG" + close), "ABCDEF"},
        // Prefixes and namespaces: the local name decides.
        {"other prefix", doc("<x:EmbeddedDocumentBinaryObject mimeCode=\"application/pdf\">QUJD</x:EmbeddedDocumentBinaryObject>"),
         "ABC"},
        {"no prefix", doc("<EmbeddedDocumentBinaryObject mimeCode=\"application/pdf\">QUJD</EmbeddedDocumentBinaryObject>"),
         "ABC"},
        {"own default namespace",
         doc("<EmbeddedDocumentBinaryObject xmlns=\"urn:other\" mimeCode=\"application/pdf\">QUJD</EmbeddedDocumentBinaryObject>"),
         "ABC"},
        // Which element: the first one whose mimeCode is exactly application/pdf.
        {"two attachments", doc(pdfOpen + "QUJD" + close + "\n" + pdfOpen + "REVG" + close), "ABC"},
        {"file name only on the later one",
         doc(pdfOpen + "QUJD" + close + open + "mimeCode=\"application/pdf\" filename=\"y.pdf\">REVG" + close), "ABC"},
        {"an image attachment first", doc(open + "mimeCode=\"image/png\">QUJD" + close + pdfOpen + "REVG" + close), "DEF"},
        {"the MIME type on another element",
         doc("<cbc:Note mimeCode=\"application/pdf\">QUJD</cbc:Note>" + pdfOpen + "REVG" + close), "DEF"},
        {"the MIME type in another attribute", doc(open + "filename=\"application/pdf\">QUJD" + close), std::nullopt},
        {"MIME type in other letter case", doc(open + "mimeCode=\"Application/PDF\">QUJD" + close), std::nullopt},
        {"MIME type with blanks", doc(open + "mimeCode=\" application/pdf\">QUJD" + close), std::nullopt},
        // What counts as the payload: the element's own text and CDATA.
        {"a decoy in a comment before it",
         doc("<!-- " + pdfOpen + "REVG" + close + " -->\n" + pdfOpen + "QUJD" + close), "ABC"},
        {"a decoy in an attribute", doc(open + "mimeCode=\"application/pdf\" filename=\"REVG\">QUJD" + close), "ABC"},
        {"text split by a comment", doc(pdfOpen + "QU<!-- REVG -->JD" + close), "ABC"},
        {"text split by CDATA", doc(pdfOpen + "QU<![CDATA[JDRE]]>VG" + close), "ABCDEF"},
        {"a child element's text is not the payload", doc(pdfOpen + "QUJD<cbc:X>REVG</cbc:X>" + close), "ABC"},
        {"empty payload", doc(pdfOpen + close), ""},
        {"payload of blanks", doc(pdfOpen + "\n   \n" + close), ""},
        {"empty element", doc(open + "mimeCode=\"application/pdf\"/>"), ""},
        {"no attachment", doc("<b>QUJD</b>"), std::nullopt},
        {"only a commented attachment", doc("<!-- " + pdfOpen + "QUJD" + close + " -->"), std::nullopt},
    };
    for (const Case& c : cases) {
        const XmlTree tree = XmlTree::parse(c.document);
        // Compares optionals, so a missing attachment and an empty one do not pass for each other.
        EXPECT_EQ(embeddedPdfBytes(tree), c.pdf) << c.name;
    }
}

// Fixture for the tests that need real files. Paths are built from dir_, and write returns the
// path of the file it made, which the tests pass on as source or target.
class ExtractFile : public kivora::testing::TempFolderTest {
protected:
    ExtractFile() : TempFolderTest("extract") {}
};

TEST_F(ExtractFile, WritesTheDecodedPdf) {
    const std::string pdf = testpdf::makePdf(2);
    // Wrapped at 76, so the payload starts below its start tag and runs over many indented lines,
    // unlike the invoices below that keep it on one line.
    const std::string source = write("inv.xml", testpdf::invoiceWithPdf(pdf, 76));
    const std::string target = (dir_ / "out.pdf").string();
    EXPECT_EQ(ExtractPDFFromUBL(source, target), ExtractResult::Written);
    EXPECT_EQ(read(target), pdf);
    // A second extraction replaces the file.
    write("out.pdf", "old contents that are longer than nothing");
    EXPECT_EQ(ExtractPDFFromUBL(source, target), ExtractResult::Written);
    EXPECT_EQ(read(target), pdf);
}

// A missing attachment is reported by an exception, and the target must not be opened for writing
// before the payload is known: an existing file keeps its bytes and an absent one is not created.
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
    // With no bytes and no wrapping the end tag follows the start tag directly. The element is
    // there, so the outcome is the result Empty and not NoEmbeddedPdfError.
    const std::string source = write("empty.xml", testpdf::invoiceWithPdf(""));
    const std::string existing = write("existing.pdf", "keep me");
    EXPECT_EQ(ExtractPDFFromUBL(source, existing), ExtractResult::Empty);
    EXPECT_EQ(read(existing), "keep me");
    const std::string absent = (dir_ / "absent.pdf").string();
    EXPECT_EQ(ExtractPDFFromUBL(source, absent), ExtractResult::Empty);
    EXPECT_FALSE(fs::exists(absent));
}

TEST_F(ExtractFile, ReportsUnreadableSourceAndUnwritableTarget) {
    const std::string missing = (dir_ / "missing.xml").string();
    // Written as try and catch because the message is checked as well as the type. The handler for
    // NoEmbeddedPdfError stands first, so the general one below cannot take that error for the
    // expected one.
    try {
        ExtractPDFFromUBL(missing, (dir_ / "out.pdf").string());
        FAIL() << "no error";
    } catch (const NoEmbeddedPdfError&) {
        FAIL() << "a missing source is not a document without PDF";
    } catch (const std::runtime_error& e) {
        // The message has to name the path that could not be read.
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(dir_ / "out.pdf"));

    const std::string source = write("inv.xml", testpdf::invoiceWithPdf(testpdf::makePdf(1)));
    // The source is a good invoice here, so the error can only come from the target, whose folder
    // does not exist.
    EXPECT_THROW(ExtractPDFFromUBL(source, (dir_ / "no-such-folder" / "out.pdf").string()), std::runtime_error);

    // A document the XML reader refuses (here cut off inside its payload) has
    // no attachment to take: the reader's message, not "no embedded PDF".
    const std::string cut =
        write("cut.xml", "<a>\n<cbc:EmbeddedDocumentBinaryObject mimeCode=\"application/pdf\">\nJVBERi0xLjQK\n");
    try {
        ExtractPDFFromUBL(cut, (dir_ / "out.pdf").string());
        // ADD_FAILURE records the failure and goes on, where FAIL would leave the function, so the
        // check for a leftover target at the end still runs.
        ADD_FAILURE() << "no error";
    } catch (const NoEmbeddedPdfError&) {
        ADD_FAILURE() << "a refused document is not a document without PDF";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("line"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(dir_ / "out.pdf"));
}

} // namespace
