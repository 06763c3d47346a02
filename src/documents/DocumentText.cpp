#include "documents/DocumentText.h"

#include "app/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace kivora {

namespace {

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

void appendUtf16(std::string& out, char16_t unit, bool bigEndian) {
    if (bigEndian) {
        out.push_back(static_cast<char>(unit >> 8));
        out.push_back(static_cast<char>(unit & 0xFF));
    } else {
        out.push_back(static_cast<char>(unit & 0xFF));
        out.push_back(static_cast<char>(unit >> 8));
    }
}

std::string utf8ToUtf16(std::string_view text, bool bigEndian) {
    std::string out;
    out.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = decodeUtf8(text, i);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            appendUtf16(out, static_cast<char16_t>(0xD800 + (cp >> 10)), bigEndian);
            appendUtf16(out, static_cast<char16_t>(0xDC00 + (cp & 0x3FF)), bigEndian);
        } else {
            appendUtf16(out, static_cast<char16_t>(cp), bigEndian);
        }
    }
    return out;
}

} // namespace

char32_t decodeUtf8(std::string_view text, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) { ++i; return b0; }
    int len = 0;
    char32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) { len = 2; cp = b0 & 0x1F; }
    else if ((b0 & 0xF0) == 0xE0) { len = 3; cp = b0 & 0x0F; }
    else if ((b0 & 0xF8) == 0xF0) { len = 4; cp = b0 & 0x07; }
    else { ++i; return 0xFFFD; }
    if (i + len > text.size()) { ++i; return 0xFFFD; }
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) { ++i; return 0xFFFD; }
        cp = (cp << 6) | (b & 0x3F);
    }
    const bool overlong = (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { ++i; return 0xFFFD; }
    i += len;
    return cp;
}

std::string utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    const std::size_t units = bytes.size() / 2;
    auto unitAt = [&](std::size_t k) -> char16_t {
        const auto a = static_cast<unsigned char>(bytes[2 * k]);
        const auto b = static_cast<unsigned char>(bytes[2 * k + 1]);
        return bigEndian ? static_cast<char16_t>((a << 8) | b) : static_cast<char16_t>((b << 8) | a);
    };
    for (std::size_t k = 0; k < units; ++k) {
        const char16_t u = unitAt(k);
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units) {
            const char16_t low = unitAt(k + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(low) - 0xDC00));
                ++k;
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF)
            appendUtf8(out, 0xFFFD);
        else
            appendUtf8(out, u);
    }
    if (bytes.size() % 2 != 0)
        appendUtf8(out, 0xFFFD);
    return out;
}

void DocumentText::loadBytes(std::string_view bytes) {
    std::string converted;
    std::string_view text = bytes;
    encoding_ = TextEncoding::Utf8;
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        encoding_ = TextEncoding::Utf8Bom;
        text = bytes.substr(3);
    } else if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE") {
        encoding_ = TextEncoding::Utf16LE;
        converted = utf16ToUtf8(bytes.substr(2), false);
        text = converted;
    } else if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF") {
        encoding_ = TextEncoding::Utf16BE;
        converted = utf16ToUtf8(bytes.substr(2), true);
        text = converted;
    }

    lines_.clear();
    bool breakSeen = false;
    lineBreak_ = LineBreak::CrLf;
    std::size_t start = 0;
    const std::size_t n = text.size();
    // memchr-driven scan; the next CR and LF positions are remembered so that a
    // file with only one kind of break is still scanned once.
    const char* base = text.data();
    auto find = [&](char c, std::size_t from) -> std::size_t {
        const void* p = from < n ? std::memchr(base + from, c, n - from) : nullptr;
        return p ? static_cast<std::size_t>(static_cast<const char*>(p) - base) : n;
    };
    std::size_t nextLf = find('\n', 0), nextCr = find('\r', 0);
    std::size_t i = 0;
    while (i < n) {
        if (nextLf < i) nextLf = find('\n', i);
        if (nextCr < i) nextCr = find('\r', i);
        const std::size_t pos = std::min(nextLf, nextCr);
        if (pos == n) break;
        lines_.emplace_back(text.substr(start, pos - start));
        LineBreak kind;
        if (base[pos] == '\r' && pos + 1 < n && base[pos + 1] == '\n') {
            kind = LineBreak::CrLf;
            i = pos + 2;
        } else {
            kind = base[pos] == '\r' ? LineBreak::Cr : LineBreak::Lf;
            i = pos + 1;
        }
        if (!breakSeen) { lineBreak_ = kind; breakSeen = true; }
        start = i;
    }
    finalBreak_ = start == n;
    if (start < n)
        lines_.emplace_back(text.substr(start));
    if (lines_.empty())
        finalBreak_ = false;
    ++revision_;
}

void DocumentText::load(const std::filesystem::path& path) {
    loadBytes(readFileBytes(path));
}

std::string DocumentText::toBytes() const {
    const char* brk = lineBreak_ == LineBreak::CrLf ? "\r\n" : (lineBreak_ == LineBreak::Lf ? "\n" : "\r");
    std::string text;
    std::size_t total = 0;
    for (const auto& l : lines_) total += l.size() + 2;
    text.reserve(total);
    for (std::size_t k = 0; k < lines_.size(); ++k) {
        text += lines_[k];
        if (k + 1 < lines_.size() || finalBreak_)
            text += brk;
    }
    switch (encoding_) {
    case TextEncoding::Utf8: return text;
    case TextEncoding::Utf8Bom: return "\xEF\xBB\xBF" + text;
    case TextEncoding::Utf16LE: return "\xFF\xFE" + utf8ToUtf16(text, false);
    case TextEncoding::Utf16BE: return "\xFE\xFF" + utf8ToUtf16(text, true);
    }
    return text;
}

void DocumentText::save(const std::filesystem::path& path) const {
    writeFileAtomically(path, toBytes());
}

void DocumentText::replace(std::size_t index, std::string text) {
    lines_.at(index) = std::move(text);
    ++revision_;
}

void DocumentText::remove(std::size_t index) {
    if (index >= lines_.size()) throw std::out_of_range("line index out of range");
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
    ++revision_;
}

void DocumentText::insert(std::size_t index, std::string text) {
    if (index > lines_.size()) throw std::out_of_range("line index out of range");
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index), std::move(text));
    ++revision_;
}

void DocumentText::clear() {
    lines_.clear();
    ++revision_;
}

void DocumentText::assign(std::vector<std::string> lines) {
    lines_ = std::move(lines);
    ++revision_;
}

void DocumentText::editLine(std::size_t index, std::size_t pos, std::size_t count, std::string_view text) {
    std::string& line = lines_.at(index);
    if (pos > line.size() || count > line.size() - pos) throw std::out_of_range("line position out of range");
    line.replace(pos, count, text);
    ++revision_;
}

void DocumentText::replaceLines(std::size_t first, std::size_t count, std::vector<std::string> lines) {
    if (first > lines_.size() || count > lines_.size() - first) throw std::out_of_range("line index out of range");
    const auto at = lines_.begin() + static_cast<std::ptrdiff_t>(first);
    const std::size_t common = std::min(count, lines.size());
    std::move(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(common), at);
    if (count > common)
        lines_.erase(at + static_cast<std::ptrdiff_t>(common), at + static_cast<std::ptrdiff_t>(count));
    else
        lines_.insert(at + static_cast<std::ptrdiff_t>(common),
                      std::make_move_iterator(lines.begin() + static_cast<std::ptrdiff_t>(common)),
                      std::make_move_iterator(lines.end()));
    ++revision_;
}

std::string readFileBytes(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("Unable to open file \"" + path.string() + "\": " + std::strerror(errno));
    FileDescriptor guard(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw std::runtime_error("Unable to read file \"" + path.string() + "\": " + std::strerror(errno));
    if (S_ISDIR(st.st_mode))
        throw std::runtime_error("Unable to open file \"" + path.string() + "\": " + std::strerror(EISDIR));
    std::string bytes;
    if (S_ISREG(st.st_mode) && st.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("Unable to read file \"" + path.string() + "\": " + std::strerror(errno));
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

std::string_view trimControl(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
    return text.substr(b, e - b);
}

std::string recognitionKey(std::string_view firstLine) {
    std::string key(trimControl(firstLine).substr(0, 5));
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return key;
}

DocumentKind recognise(std::string_view firstLine) {
    const std::string key = recognitionKey(firstLine);
    if (key == "<?XML") return DocumentKind::Xml;
    if (key == "%PDF-") return DocumentKind::Pdf;
    return DocumentKind::Unknown;
}

} // namespace kivora
