/*
 * Checks how raw bytes become lines of UTF-8 text, how edits change those lines, and how they are
 * written back with their original encoding and line breaks. Simple splitting and decoding cases
 * go through a helper that loads a fresh document each time. The longer tests keep one document
 * alive and compare it with a plain list of strings or with the splitter's own result. The last
 * tests cover how the first line alone decides what kind of document the bytes hold.
 */
#include "documents/DocumentText.h"

#include <gtest/gtest.h>

using namespace kivora;

namespace {

std::vector<std::string> linesOf(std::string_view bytes) {
    DocumentText t;
    t.loadBytes(bytes);
    return t.lines();
}

using Lines = std::vector<std::string>;

} // namespace

TEST(DocumentText, SplitsAtEveryLineBreakKindAndDropsAnEmptyLastLine) {
    struct Case { std::string bytes; Lines lines; };
    // A break ends a line rather than starting one, so "\r\n" gives one empty line and "" gives
    // none. In "a\r\r\n" the lone CR ends "a" and the CRLF ends an empty second line.
    const std::vector<Case> cases = {
        {"", {}},
        {"\r\n", {""}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},       // LF then lone CR: two breaks
        {"a\r\r\n", {"a", ""}},
        {"a\n\n", {"a", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(linesOf(c.bytes), c.lines) << "bytes: " << c.bytes;
}

TEST(DocumentText, ByteOrderMarksAreDroppedAndUtf16BecomesUtf8) {
    // The explicit lengths below are needed because UTF-16 text holds zero bytes, at which a plain
    // literal would be cut off.
    EXPECT_EQ(linesOf("\xEF\xBB\xBF<?xml?>\nx"), (Lines{"<?xml?>", "x"}));
    // "<é>\r\n€" in UTF-16 LE and BE, and a surrogate pair (U+1F600).
    EXPECT_EQ(linesOf(std::string("\xFF\xFE<\0\xE9\0>\0\r\0\n\0\xAC\x20", 14)), (Lines{"<\xC3\xA9>", "\xE2\x82\xAC"}));
    EXPECT_EQ(linesOf(std::string("\xFE\xFF\0<\0\xE9\0>", 8)), (Lines{"<\xC3\xA9>"}));
    // The bytes are little-endian units D83D and DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    EXPECT_EQ(linesOf(std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6)), (Lines{"\xF0\x9F\x98\x80"}));
    // An unpaired surrogate and an odd trailing byte become replacement characters.
    EXPECT_EQ(linesOf(std::string("\xFF\xFE\x3D\xD8" "A\0" "B", 7)), (Lines{"\xEF\xBF\xBD" "A\xEF\xBF\xBD"}));
    // Without a mark the bytes stay as they are, invalid UTF-8 included.
    EXPECT_EQ(linesOf("\xFF\xFF" "a"), (Lines{"\xFF\xFF" "a"}));
}

TEST(DocumentText, LineOperationsAndRoundTripKeepTheFileAsItWas) {
    DocumentText t;
    t.loadBytes("one\r\ntwo\r\nthree\r\n");
    const auto before = t.revision();
    // Each index refers to the list as the previous call left it: after the insert at 0, "three"
    // has moved from 2 to 3, and that is the line remove(3) drops.
    t.replace(1, "TWO");
    t.insert(0, "zero");
    t.remove(3);
    t.append("end");
    EXPECT_EQ(t.lines(), (Lines{"zero", "one", "TWO", "end"}));
    EXPECT_GT(t.revision(), before);
    // New lines take the CRLF of the loaded text.
    EXPECT_EQ(t.toBytes(), "zero\r\none\r\nTWO\r\nend\r\n");
    EXPECT_THROW(t.remove(4), std::out_of_range);
    EXPECT_THROW(t.insert(5, "x"), std::out_of_range);

    // These cover a missing final break, a lone CR after a UTF-8 mark, and CRLF in UTF-16.
    for (std::string bytes : {std::string("a\nb"), std::string("\xEF\xBB\xBF" "a\rb\r"),
                              std::string("\xFF\xFE" "a\0\r\0\n\0", 8)}) {
        DocumentText u;
        u.loadBytes(bytes);
        EXPECT_EQ(u.toBytes(), bytes);
    }
}

// Loaded lines are ranges of one block and edited lines have storage of their
// own, reused once a line leaves: a long run of mixed edits must read back as
// the same edits on a plain list of strings.
TEST(DocumentText, LoadedAndEditedLinesStayRightThroughAnyRunOfEdits) {
    std::string bytes;
    Lines model;
    for (int k = 0; k < 40; ++k) {
        model.push_back("line " + std::to_string(k) + std::string(static_cast<std::size_t>(k % 7) * 5, 'x'));
        bytes += model.back() + "\n";
    }
    DocumentText t;
    t.takeBytes(std::string(bytes));
    ASSERT_EQ(t.lines(), model);
    // A fixed seed makes a failing step come back on every run.
    std::uint32_t seed = 12345;
    const auto next = [&](std::size_t bound) {
        // Unsigned arithmetic wraps without undefined behaviour. The low 8 bits are dropped
        // because they repeat after short periods in this kind of generator. The bound must not be
        // 0, which is why callers add 1 and the loop stops once the model is empty.
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::size_t>((seed >> 8) % bound);
    };
    for (int step = 0; step < 3000 && !model.empty(); ++step) {
        const std::size_t at = next(model.size());
        const std::string fresh = "edit " + std::to_string(step) + std::string(next(3) * 12, 'y');
        switch (next(5)) {
        case 0:
            t.replace(at, fresh);
            model[at] = fresh;
            break;
        case 1:
            t.remove(at);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
            break;
        case 2:
            t.insert(at, fresh);
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), fresh);
            break;
        case 3: {
            // pos may equal the line length, which makes the edit an append. For a line of 5
            // bytes, pos 5 leaves next(1), so count is 0, while pos 2 allows a count of 0 to 3.
            const std::size_t pos = next(model[at].size() + 1), count = next(model[at].size() - pos + 1);
            t.editLine(at, pos, count, fresh);
            model[at].replace(pos, count, fresh);
            break;
        }
        default: {
            // The count is at most 3 and never runs past the last line. As count and the new lines
            // can each be 0, this also covers pure insertion, pure removal and no change.
            const std::size_t count = next(std::min<std::size_t>(3, model.size() - at) + 1);
            Lines with(next(4), fresh);
            t.replaceLines(at, count, with);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(at), model.begin() + static_cast<std::ptrdiff_t>(at + count));
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), with.begin(), with.end());
        }
        }
        ASSERT_EQ(t.lines(), model) << "step " << step;
    }
    std::string expected;
    for (const auto& l : model) expected += l + "\n";
    EXPECT_EQ(t.toBytes(), expected);
}

// The line index groups lines by 256 and keeps 16-bit distances inside a group
// unless the group spans 64 KiB: blank lines, every break kind, and lines long
// enough to make groups wide must all read back as the splitter cuts them.
TEST(DocumentText, LinesReadBackExactlyAcrossNarrowAndWideIndexGroups) {
    std::string bytes;
    const char* breaks[] = {"\n", "\r\n", "\r"};
    for (int k = 0; k < 3000; ++k) {
        // These lines are longer than 65,536 bytes, so a single one makes its group wide. They
        // come every 401 lines, more than a group holds, so some groups stay narrow.
        if (k % 401 == 7) bytes += std::string(70000 + static_cast<std::size_t>(k), 'L');
        else if (k % 3) bytes += "l" + std::to_string(k);
        // A CR can meet the LF of a blank line: k = 8 writes "l8\r" and k = 9 only "\n", which
        // together read as one CRLF. So the expected count has to come from the splitter, not from
        // k.
        bytes += breaks[k % 3 == 1 ? 0 : (k / 3) % 3];
    }
    bytes += "last";  // no final break
    // These are views into bytes, which must stay unchanged until the last comparison.
    const std::vector<std::string_view> expected = splitTextLines(bytes);
    DocumentText t;
    t.loadBytes(bytes);
    ASSERT_EQ(t.count(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) ASSERT_EQ(t.line(k), expected[k]) << "line " << k;
    EXPECT_FALSE(t.endsWithBreak());
    EXPECT_THROW(static_cast<void>(t.line(expected.size())), std::out_of_range);
}

TEST(DocumentText, LfLinesAppendAfterLoadedAndEditedLines) {
    DocumentText t;
    t.loadBytes("a\r\nb");
    t.replace(1, "B");
    // Only LF splits here: the CR in "c\rd" stays inside its line until the edit below replaces
    // it. The final LF adds no empty line.
    t.appendLfLines("c\rd\n\ne\n");
    t.appendLfLines("f");
    EXPECT_EQ(t.lines(), (Lines{"a", "B", "c\rd", "", "e", "f"}));
    t.editLine(2, 1, 1, "-");
    EXPECT_EQ(t.line(2), "c-d");
    EXPECT_EQ(t.line(5), "f");

    // Without a CR the lines go in as one piece of the block.
    DocumentText u;
    u.appendLfLines("x\n\ny\n");
    u.appendLfLines("z\n");
    u.appendLfLines("\n");
    EXPECT_EQ(u.lines(), (Lines{"x", "", "y", "z", ""}));
    u.editLine(3, 0, 1, "Z");
    EXPECT_EQ(u.lines(), (Lines{"x", "", "y", "Z", ""}));
}

TEST(DocumentText, UnreadableFileRaisesTheSystemReason) {
    DocumentText t;
    try {
        t.load("/nonexistent/kivora/file.xml");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos) << e.what();
    }
    // A directory may open but cannot be read as a file, and that must raise an error too.
    EXPECT_THROW(t.load("/"), std::runtime_error);
}

TEST(Recognition, KeyIsTheTrimmedUpperCasedFirstFiveBytes) {
    struct Case { std::string line; std::string key; DocumentKind kind; };
    // Trimming comes before the cut to five bytes, or " \t<?XmL" would yield a key of " \t<?X".
    // Control characters are trimmed along with blanks.
    const std::vector<Case> cases = {
        {"<?xml version=\"1.0\"?>", "<?XML", DocumentKind::Xml},
        {" \t<?XmL version", "<?XML", DocumentKind::Xml},
        {"%PDF-1.7", "%PDF-", DocumentKind::Pdf},
        {"%pdf-1.4", "%PDF-", DocumentKind::Pdf},
        {"", "", DocumentKind::Unknown},
        {"<Inv", "<INV", DocumentKind::Unknown},
        {"<Invoice xmlns", "<INVO", DocumentKind::Unknown},
        {"\x01\x1F <?xml\x7F", "<?XML", DocumentKind::Xml},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(recognitionKey(c.line), c.key) << c.line;
        EXPECT_EQ(recognise(c.line), c.kind) << c.line;
    }
}

TEST(Recognition, APdfIsRecognisedByTheFirstLineOfItsBytesAsTheDocumentTextReadsIt) {
    struct Case { std::string bytes; bool pdf; };
    const std::vector<Case> cases = {
        {"%PDF-1.7\n%\xE2\xE3\xCF\xD3\n", true},
        {" \t%pdf-1.4\r\n", true},
        {"\xEF\xBB\xBF%PDF-1.4\n", true},
        {std::string("\xFF\xFE%\0P\0D\0F\0-\0" "1\0\n\0", 16), true},
        {std::string("\xFE\xFF\0%\0P\0D\0F\0-", 12), true},
        {"\n%PDF-1.4\n", false},  // the first line is empty
        {"junk\n%PDF-1.4\n", false},
        {"<?xml version=\"1.0\"?>\n", false},
        {"%PD", false},
        {"", false},
        {std::string("\xFF\xFE%\0P\0D", 7), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isPdf(c.bytes), c.pdf) << c.bytes;
        DocumentText t;
        t.loadBytes(c.bytes);
        EXPECT_EQ(firstTextLine(c.bytes), t.empty() ? std::string() : t.line(0)) << c.bytes;
    }
}
