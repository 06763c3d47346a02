#pragma once
// A JSON writer that streams: values are written as they are given, into a
// buffer handed to a sink in chunks, so a large document is never held whole.
//
// Two layouts: compact (no blanks at all) and indented, which is the layout of
// Qt's QJsonDocument::Indented byte for byte: four blanks a level, "key": value,
// an empty array or object as "[" newline, indentation, "]", and a final line
// break. Strings are escaped the way Qt's writer escapes them: \" \\ \b \f \n \r
// \t, other characters below U+0020 as \u00XX (lower-case hex), everything else
// as UTF-8 (DEL included). Invalid UTF-8 input is written as U+FFFD, one per
// byte that is not part of a valid sequence (what QString::fromUtf8 makes of
// it); in UTF-16 input an unpaired surrogate is written as \uXXXX.
//
// Keys are written in the order given; the caller sorts them if it must.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kivora {

class JsonStream {
public:
    enum class Layout { Compact, Indented };
    // Receives the output in order, a chunk at a time.
    using Sink = std::function<void(std::string_view)>;

    explicit JsonStream(Layout layout, Sink sink, std::size_t chunkSize = 64 * 1024);
    JsonStream(const JsonStream&) = delete;
    JsonStream& operator=(const JsonStream&) = delete;

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // The member name of the next value inside an object.
    void key(std::string_view utf8);
    void key(std::u16string_view utf16);

    void string(std::string_view utf8);
    void string(std::u16string_view utf16);
    void integer(std::int64_t value);
    void boolean(bool value);
    void null();
    // A number already formatted by the caller (for example a double in the
    // notation its source uses).
    void numberText(std::string_view text);

    // Ends the document with a line break and hands the rest to the sink.
    // Call it once, after the outermost value.
    void finish();

    // Total bytes produced so far (handed over or still buffered).
    std::uint64_t bytesWritten() const { return handedOver_ + buffer_.size(); }

    // A sink that appends to a string (tests, benchmarks).
    static Sink toString(std::string& out);
    // A sink that writes to a stdio stream; *failed turns true when a write fails.
    static Sink toFile(std::FILE* file, bool* failed);

private:
    struct Level {
        bool object;
        bool empty = true;
    };

    void beforeValue();
    void beforeKey();
    void afterKey();
    void open(char bracket, bool object);
    void close(char bracket);
    void newLineAndIndent(std::size_t depth);
    void quoted(std::string_view utf8);
    void quoted(std::u16string_view utf16);
    void maybeFlush() {
        if (buffer_.size() >= chunkSize_) flush();
    }
    void flush();

    Layout layout_;
    Sink sink_;
    std::size_t chunkSize_;
    std::string buffer_;
    std::uint64_t handedOver_ = 0;
    std::vector<Level> levels_;
    bool afterKey_ = false;
};

// The one JSON string form every writer of the program uses: '"', '\\' and the
// control characters escaped (\b \f \n \r \t or \u00XX), valid UTF-8 as it is,
// and each invalid sequence as U+FFFD.
void appendJsonEscape(std::string& out, unsigned char asciiControlOrQuote);
void appendJsonText(std::string& out, std::string_view utf8);
// The text in quotes.
std::string jsonQuoted(std::string_view utf8);

} // namespace kivora
