#include "base/JsonStream.h"

#include "base/Utf8.h"

#include <cassert>
#include <charconv>

namespace kivora {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

char hexDigit(unsigned v) { return static_cast<char>(v < 10 ? '0' + v : 'a' + v - 10); }

bool plainAscii(unsigned c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

} // namespace

JsonStream::JsonStream(Layout layout, Sink sink, std::size_t chunkSize)
    : layout_(layout), sink_(std::move(sink)), chunkSize_(chunkSize == 0 ? 1 : chunkSize) {
    buffer_.reserve(chunkSize_ + 64);
}

JsonStream::Sink JsonStream::toString(std::string& out) {
    return [&out](std::string_view chunk) { out.append(chunk); };
}

JsonStream::Sink JsonStream::toFile(std::FILE* file, bool* failed) {
    return [file, failed](std::string_view chunk) {
        if (std::fwrite(chunk.data(), 1, chunk.size(), file) != chunk.size() && failed) *failed = true;
    };
}

void JsonStream::flush() {
    if (buffer_.empty()) return;
    handedOver_ += buffer_.size();
    sink_(buffer_);
    buffer_.clear();
}

void JsonStream::newLineAndIndent(std::size_t depth) {
    buffer_ += '\n';
    buffer_.append(4 * depth, ' ');
}

void JsonStream::beforeValue() {
    if (levels_.empty()) return;
    Level& level = levels_.back();
    if (level.object) {
        assert(afterKey_ && "a value inside an object needs its key first");
        afterKey_ = false;
        return;
    }
    if (!level.empty) buffer_ += ',';
    level.empty = false;
    if (layout_ == Layout::Indented) newLineAndIndent(levels_.size());
}

void JsonStream::open(char bracket, bool object) {
    beforeValue();
    buffer_ += bracket;
    levels_.push_back({object});
}

void JsonStream::close(char bracket) {
    assert(!levels_.empty() && !afterKey_);
    levels_.pop_back();
    // Indented, an empty container still has its closing bracket on a line of
    // its own, as Qt writes it.
    if (layout_ == Layout::Indented) newLineAndIndent(levels_.size());
    buffer_ += bracket;
    maybeFlush();
}

void JsonStream::beginObject() { open('{', true); }
void JsonStream::endObject() { close('}'); }
void JsonStream::beginArray() { open('[', false); }
void JsonStream::endArray() { close(']'); }

void JsonStream::beforeKey() {
    assert(!levels_.empty() && levels_.back().object && !afterKey_);
    Level& level = levels_.back();
    if (!level.empty) buffer_ += ',';
    level.empty = false;
    if (layout_ == Layout::Indented) newLineAndIndent(levels_.size());
}

void JsonStream::afterKey() {
    buffer_ += layout_ == Layout::Indented ? std::string_view("\": ") : std::string_view("\":");
    afterKey_ = true;
}

void JsonStream::key(std::string_view utf8) {
    beforeKey();
    quoted(utf8);
    afterKey();
}

void JsonStream::key(std::u16string_view utf16) {
    beforeKey();
    quoted(utf16);
    afterKey();
}

void JsonStream::string(std::string_view utf8) {
    beforeValue();
    quoted(utf8);
    buffer_ += '"';
    maybeFlush();
}

void JsonStream::string(std::u16string_view utf16) {
    beforeValue();
    quoted(utf16);
    buffer_ += '"';
    maybeFlush();
}

void JsonStream::integer(std::int64_t value) {
    beforeValue();
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    buffer_.append(digits, end);
    maybeFlush();
}

void JsonStream::boolean(bool value) {
    beforeValue();
    buffer_ += value ? std::string_view("true") : std::string_view("false");
    maybeFlush();
}

void JsonStream::null() {
    beforeValue();
    buffer_ += "null";
    maybeFlush();
}

void JsonStream::numberText(std::string_view text) {
    beforeValue();
    buffer_ += text;
    maybeFlush();
}

void JsonStream::finish() {
    assert(levels_.empty() && !afterKey_);
    buffer_ += '\n';
    flush();
}

void appendJsonEscape(std::string& out, unsigned char c) {
    out += '\\';
    switch (c) {
    case '"': out += '"'; break;
    case '\\': out += '\\'; break;
    case '\b': out += 'b'; break;
    case '\f': out += 'f'; break;
    case '\n': out += 'n'; break;
    case '\r': out += 'r'; break;
    case '\t': out += 't'; break;
    default:
        out += "u00";
        out += hexDigit(c >> 4);
        out += hexDigit(c & 0xF);
    }
}

void appendJsonText(std::string& out, std::string_view s) {
    std::size_t run = 0;  // start of the bytes copied as they are
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t next = i + 1;
        bool asIs = plainAscii(c);
        if (c >= 0x80) {
            next = i;
            decodeUtf8(s, next);
            // A valid sequence is at least two bytes; a single byte is an invalid one.
            asIs = next - i > 1;
        }
        if (asIs) {
            i = next;
            continue;
        }
        out.append(s.data() + run, i - run);
        if (c >= 0x80) out += kReplacement;
        else appendJsonEscape(out, c);
        i = run = next;
    }
    out.append(s.data() + run, i - run);
}

std::string jsonQuoted(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() + 2);
    out += '"';
    appendJsonText(out, utf8);
    out += '"';
    return out;
}

// Writes the opening quote and the escaped text; the caller adds the closing
// quote (a key is followed by `":`). Long texts go to the sink a piece at a
// time, cut where a character starts, so a 15 MB caption needs no 15 MB buffer.
void JsonStream::quoted(std::string_view s) {
    buffer_ += '"';
    while (!s.empty()) {
        // A byte takes at most six once escaped, so a piece of a sixth of the
        // room left keeps the buffer near its size; a cut never splits a
        // character (at most three bytes follow the first).
        const std::size_t room = chunkSize_ > buffer_.size() ? chunkSize_ - buffer_.size() : 0;
        std::size_t cut = std::min(s.size(), std::max<std::size_t>(room / 6, 1));
        for (int k = 0; k < 3 && cut < s.size() && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80; ++k) ++cut;
        appendJsonText(buffer_, s.substr(0, cut));
        s.remove_prefix(cut);
        maybeFlush();
    }
}

void JsonStream::quoted(std::u16string_view s) {
    buffer_ += '"';
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t u = s[i];
        if (u < 0x80) {
            if (plainAscii(u)) buffer_ += static_cast<char>(u);
            else appendJsonEscape(buffer_, static_cast<unsigned char>(u));
        } else if (u < 0xD800 || u > 0xDFFF) {
            appendUtf8(buffer_, u);
        } else if (u < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            appendUtf8(buffer_, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00));
            ++i;
        } else {
            // An unpaired surrogate: Qt writes it as an escape.
            buffer_ += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) buffer_ += hexDigit((u >> shift) & 0xF);
        }
        maybeFlush();
    }
}

} // namespace kivora
