/*
 * Drives JsonStream with strings, numbers and nested containers and compares its output byte for
 * byte with expected JSON. Calls go in document order, a key before its value, and finish() comes
 * last, before the output is looked at. The tests cover escaping from UTF-8 and UTF-16, the two
 * layouts, output cut into small chunks, and a sink whose writes fail.
 */
#include "base/JsonStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kivora;

namespace {

// Writes one bare string as the whole document. The result ends in a newline, which is why the
// tests add "\n" to what they expect.
std::string compactString(std::string_view utf8) {
    std::string out;
    JsonStream w(JsonStream::Layout::Compact, JsonStream::toString(out));
    w.string(utf8);
    w.finish();
    return out;
}

// The same for the UTF-16 overload of string(), whose output is UTF-8 as well.
std::string compactString16(std::u16string_view utf16) {
    std::string out;
    JsonStream w(JsonStream::Layout::Compact, JsonStream::toString(out));
    w.string(utf16);
    w.finish();
    return out;
}

// One small document that uses every kind of value and nesting.
void writeSample(JsonStream& w) {
    w.beginObject();
    w.key("a");
    w.beginArray();
    w.integer(0);
    // 9223372036854775808 does not fit a signed 64-bit integer, so the lowest value is reached by
    // subtracting one from its neighbour.
    w.integer(-9223372036854775807 - 1);
    w.beginArray();
    w.endArray();
    w.beginObject();
    // A UTF-16 key among UTF-8 ones; it must come out as the UTF-8 bytes C3 A9 after the k.
    w.key(u"k\u00E9");
    w.null();
    w.endObject();
    w.endArray();
    w.key("b");
    w.beginObject();
    w.endObject();
    w.key("c");
    w.boolean(true);
    w.key("d");
    // The text goes out as given and without quotes, so 1e+20 keeps its spelling.
    w.numberText("1e+20");
    w.key("e");
    w.string("x");
    w.endObject();
    // The sample ends the document itself, so callers must not call finish() again.
    w.finish();
}

} // namespace

TEST(JsonStream, EscapesUtf8AsQtWritesItsDecodedText) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case { std::string in, out; };
    const std::vector<Case> cases = {
        {"", "\"\""},
        {"plain text", "\"plain text\""},
        {"say \"hi\" \\ / ok", "\"say \\\"hi\\\" \\\\ / ok\""},
        {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
        {std::string("a\0b", 3), "\"a\\u0000b\""},
        {"\x01\x1F\x0B", "\"\\u0001\\u001f\\u000b\""},
        {"\x7F", "\"\x7F\""},                                           // DEL stays as it is
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
        {"\xEF\xBF\xBD\xEF\xBF\xBE", "\"\xEF\xBF\xBD\xEF\xBF\xBE\""},  // U+FFFD and a noncharacter pass
        {"\xEF\xBB\xBFx", "\"\xEF\xBB\xBFx\""},                          // a BOM is text like any other
        {"\x80", "\"" + fffd + "\""},                                     // a lone continuation byte
        {"a\xC3", "\"a" + fffd + "\""},                                   // truncated at the end
        {"\xE2\x82(", "\"" + fffd + fffd + "(\""},                         // truncated before ASCII
        {"\xC0\xAF", "\"" + fffd + fffd + "\""},                           // overlong
        {"\xED\xA0\x80", "\"" + fffd + fffd + fffd + "\""},                // an encoded surrogate
        {"\xF4\x90\x80\x80", "\"" + fffd + fffd + fffd + fffd + "\""},     // past U+10FFFF
        {"\xF5\xFF\n", "\"" + fffd + fffd + "\\n\""},
    };
    for (const auto& c : cases) EXPECT_EQ(compactString(c.in), c.out + "\n") << c.in;
}

TEST(JsonStream, EscapesUtf16AndKeepsUnpairedSurrogatesAsEscapes) {
    struct Case { std::u16string in; std::string out; };
    const std::vector<Case> cases = {
        {u"\"\\\t\u0001\u007F", "\"\\\"\\\\\\t\\u0001\x7F\""},
        {u"\u00E9\u20AC\U0001F600", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
        {std::u16string{char16_t(0xD800), u'x'}, "\"\\ud800x\""},          // high without low
        {std::u16string{u'x', char16_t(0xDFFF)}, "\"x\\udfff\""},         // low without high
        {std::u16string{char16_t(0xDBFF), char16_t(0xDBFF), char16_t(0xDC00)},
         "\"\\udbff\xF4\x8F\xB0\x80\""},  // the second high pairs with the low
    };
    for (const auto& c : cases) EXPECT_EQ(compactString16(c.in), c.out + "\n");
}

TEST(JsonStream, LaysOutCompactAndAsQtIndents) {
    std::string compact, indented;
    JsonStream c(JsonStream::Layout::Compact, JsonStream::toString(compact));
    JsonStream i(JsonStream::Layout::Indented, JsonStream::toString(indented));
    writeSample(c);
    writeSample(i);
    EXPECT_EQ(compact,
              "{\"a\":[0,-9223372036854775808,[],{\"k\xC3\xA9\":null}],\"b\":{},\"c\":true,\"d\":1e+20,\"e\":\"x\"}\n");
    // An empty array or object still puts its closing bracket on a line of its own, at the depth
    // of the line that opened it. Each level adds four spaces.
    EXPECT_EQ(indented,
              "{\n"
              "    \"a\": [\n"
              "        0,\n"
              "        -9223372036854775808,\n"
              "        [\n"
              "        ],\n"
              "        {\n"
              "            \"k\xC3\xA9\": null\n"
              "        }\n"
              "    ],\n"
              "    \"b\": {\n"
              "    },\n"
              "    \"c\": true,\n"
              "    \"d\": 1e+20,\n"
              "    \"e\": \"x\"\n"
              "}\n");
    // The count is in bytes, not characters, and includes the final newline.
    EXPECT_EQ(c.bytesWritten(), compact.size());
    EXPECT_EQ(i.bytesWritten(), indented.size());
}

// Small chunks split long strings, escapes and replacements anywhere; the
// pieces must join to the same text, and none may be much larger than a chunk.
TEST(JsonStream, ChunksJoinToTheSameOutput) {
    std::string text;
    // The run of z's grows from 0 to 12 and starts over, so quotes, stray bytes and multi-byte
    // characters keep landing at different places relative to the 16-byte chunks.
    for (int k = 0; k < 200; ++k) text += "abc\"\xC3\xA9\x80\n" + std::string(k % 13, 'z') + "\xF0\x9F\x98\x80";
    const std::u16string text16(300, u'\u00E9');
    auto write = [&](JsonStream& w) {
        w.beginArray();
        w.string(text);
        w.string(text16);
        for (int k = 0; k < 50; ++k) w.integer(k);
        w.endArray();
        w.finish();
    };
    std::string whole;
    // A chunk size of 1 MiB is far above the few kilobytes written here, which makes this output
    // the reference for the split one.
    JsonStream one(JsonStream::Layout::Indented, JsonStream::toString(whole), 1 << 20);
    write(one);

    std::vector<std::string> pieces;
    // The sink copies each view into a string of its own, since the pieces are looked at only
    // after the writing is done.
    JsonStream small(JsonStream::Layout::Indented, [&](std::string_view s) { pieces.emplace_back(s); }, 16);
    write(small);
    std::string joined;
    for (const auto& p : pieces) {
        // A piece may overrun the chunk size by up to 8 bytes, so 24 is the most allowed.
        EXPECT_LE(p.size(), 16u + 8u);
        joined += p;
    }
    EXPECT_GT(pieces.size(), 100u);
    EXPECT_EQ(joined, whole);
    EXPECT_EQ(small.bytesWritten(), whole.size());
}

TEST(JsonStream, FileSinkReportsAFailedWrite) {
    std::FILE* full = std::fopen("/dev/full", "w");
    // /dev/full is a device that fails each write as if the disk were full; systems without it
    // skip the test.
    if (!full) GTEST_SKIP() << "no /dev/full";
    // Without buffering the write fails at once. Otherwise these few bytes could wait in the FILE
    // buffer until fclose, too late for the sink to set the flag. setvbuf has to come before any
    // other operation on the stream.
    std::setvbuf(full, nullptr, _IONBF, 0);
    bool failed = false;
    JsonStream w(JsonStream::Layout::Compact, JsonStream::toFile(full, &failed));
    w.string("lost");
    w.finish();
    std::fclose(full);
    EXPECT_TRUE(failed);
}
