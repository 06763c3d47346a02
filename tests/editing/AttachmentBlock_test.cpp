#include "editing/AttachmentBlock.h"
#include "pdf/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kivora;

namespace {

using Lines = std::vector<std::string>;

const std::string kOpen = "<cac:AdditionalDocumentReference>";
const std::string kClose = "</cac:AdditionalDocumentReference>";

Lines block(const std::string& id, const std::string& indent = "") {
    return {indent + kOpen, indent + " <cbc:ID>" + id + "</cbc:ID>", indent + " <cac:Attachment>",
            indent + " <cbc:EmbeddedDocumentBinaryObject mimeCode=\"application/pdf\">JVBERi0=</cbc:EmbeddedDocumentBinaryObject>",
            indent + " </cac:Attachment>", indent + kClose};
}

Lines document(const std::vector<Lines>& blocks) {
    Lines lines = {"<?xml version=\"1.0\"?>", "<Invoice>", "<cbc:ID>1</cbc:ID>"};
    for (const Lines& b : blocks) lines.insert(lines.end(), b.begin(), b.end());
    lines.push_back("<cac:AccountingSupplierParty/>");
    lines.push_back("</Invoice>");
    return lines;
}

DocumentText textOf(const Lines& lines) {
    DocumentText t;
    t.assign(lines);
    return t;
}

// The remove command over the text: scan, then delete a bare block.
bool removeOnce(DocumentText& text) { return removeAttachmentBlock(text, scanAttachmentBounds(text)); }

// The replace command's text part: remove, then insert at the scanned opening line.
bool replaceOnce(DocumentText& text, const std::string& name, const std::string& pdf) {
    const AttachmentBounds bounds = scanAttachmentBounds(text);
    removeAttachmentBlock(text, bounds);
    return insertAttachmentBlock(text, bounds, attachmentBlockLines(name, pdf));
}

} // namespace

TEST(AttachmentBlock, RemovalNeedsABareBlockAndTakesOnlyTheLast) {
    struct Case {
        const char* name;
        Lines before;
        Lines after;  // equal to before: nothing removed
    };
    const Lines oneLine = {kOpen + "<cbc:ID>x</cbc:ID>" + kClose};
    const Lines bareA = block("A"), bareB = block("B"), indented = block("A", "  ");
    Lines leadingText = bareA;
    leadingText.front() = "<!-- pdf -->" + kOpen;
    Lines trailingBlank = bareA;
    trailingBlank.back() += " ";
    const Case cases[] = {
        {"bare", document({bareA}), document({})},
        {"two blocks: the last", document({bareA, bareB}), document({bareA})},
        {"indented tags", document({indented}), document({indented})},
        {"text before the opening tag", document({leadingText}), document({leadingText})},
        {"blank after the closing tag", document({trailingBlank}), document({trailingBlank})},
        {"one-line block", document({oneLine}), document({oneLine})},
        // The bounds are the last tag lines: a bare block before a one-line block is not removed.
        {"bare block then a one-line block", document({bareA, oneLine}), document({bareA, oneLine})},
        {"no block", document({}), document({})},
        {"empty text", Lines{}, Lines{}},
    };
    for (const Case& c : cases) {
        DocumentText text = textOf(c.before);
        EXPECT_EQ(removeOnce(text), c.after != c.before) << c.name;
        EXPECT_EQ(text.lines(), c.after) << c.name;
        // A second removal finds nothing more of that block.
        if (c.after != c.before) {
            DocumentText again = textOf(c.after);
            removeOnce(again);
            EXPECT_EQ(again.lines(), c.name == std::string("two blocks: the last") ? document({}) : c.after) << c.name;
        }
    }
}

TEST(AttachmentBlock, NewBlockHasSixLinesWithExactBlanksAndOneBase64Line) {
    const std::string pdf = std::string("%PDF-1.4\n\0\xff\x80 binary", 19);
    const Lines lines = attachmentBlockLines("a&b<c>.pdf", pdf);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "<cac:AdditionalDocumentReference>");
    EXPECT_EQ(lines[1], " <cbc:ID>a&amp;b&lt;c&gt;.pdf</cbc:ID>");
    EXPECT_EQ(lines[2], " <cac:Attachment>");
    EXPECT_EQ(lines[3], " <cbc:EmbeddedDocumentBinaryObject mimeCode=\"application/pdf\">" + encodeBase64(pdf) +
                            "</cbc:EmbeddedDocumentBinaryObject>");
    EXPECT_EQ(lines[4], " </cac:Attachment>");
    EXPECT_EQ(lines[5], "</cac:AdditionalDocumentReference>");
}

TEST(AttachmentBlock, ReplacementInPlaceBeforeIndentedBlockOrNowhere) {
    const std::string pdf = "%PDF-1.7 new";
    const Lines fresh = attachmentBlockLines("new.pdf", pdf);

    // Bare block: replaced in place, and the new block can itself be replaced and removed.
    DocumentText text = textOf(document({block("A"), block("B")}));
    EXPECT_TRUE(replaceOnce(text, "new.pdf", pdf));
    EXPECT_EQ(text.lines(), document({block("A"), fresh}));
    EXPECT_TRUE(replaceOnce(text, "new.pdf", pdf));
    EXPECT_EQ(text.lines(), document({block("A"), fresh}));
    EXPECT_TRUE(removeOnce(text));
    EXPECT_EQ(text.lines(), document({block("A")}));

    // Indented block: kept, the new one goes before it.
    text = textOf(document({block("A", "\t")}));
    EXPECT_TRUE(replaceOnce(text, "new.pdf", pdf));
    EXPECT_EQ(text.lines(), document({fresh, block("A", "\t")}));

    // No block, or a one-line block: nothing inserted.
    for (const Lines& doc : {document({}), document({{kOpen + kClose}})}) {
        text = textOf(doc);
        EXPECT_FALSE(replaceOnce(text, "new.pdf", pdf));
        EXPECT_EQ(text.lines(), doc);
    }
}

TEST(Base64, EncodesRfc4648VectorsAndRoundTripsEveryByte) {
    const std::pair<const char*, const char*> vectors[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                                                           {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
                                                           {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, encoded] : vectors) EXPECT_EQ(encodeBase64(plain), encoded);
    std::string all;
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    for (std::size_t cut : {all.size(), all.size() - 1, all.size() - 2}) {
        const std::string bytes = all.substr(0, cut);
        const std::string encoded = encodeBase64(bytes);
        EXPECT_EQ(encoded.find_first_of("\r\n "), std::string::npos);
        EXPECT_EQ(decodeBase64Lenient(encoded), bytes);
    }
}
