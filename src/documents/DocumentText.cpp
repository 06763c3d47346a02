#include "documents/DocumentText.h"

#include "base/Ascii.h"
#include "base/Files.h"
#include "base/Utf8.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace kivora {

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
    lineBreak_ = LineBreak::CrLf;
    finalBreak_ = false;
    bool breakSeen = false;
    LineSplitter splitter(text);
    for (std::string_view line; splitter.next(line);) {
        lines_.emplace_back(line);
        const std::optional<LineBreak> kind = splitter.lastBreak();
        finalBreak_ = kind.has_value();
        if (kind && !breakSeen) {
            lineBreak_ = *kind;
            breakSeen = true;
        }
    }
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

std::string recognitionKey(std::string_view firstLine) { return upperAscii(trimControl(firstLine).substr(0, 5)); }

DocumentKind recognise(std::string_view firstLine) {
    const std::string key = recognitionKey(firstLine);
    if (key == "<?XML") return DocumentKind::Xml;
    if (key == "%PDF-") return DocumentKind::Pdf;
    return DocumentKind::Unknown;
}

std::string firstTextLine(std::string_view bytes) {
    const auto firstLine = [](std::string_view text) { return std::string(text.substr(0, text.find_first_of("\r\n"))); };
    if (bytes.starts_with("\xEF\xBB\xBF")) return firstLine(bytes.substr(3));
    const bool littleEndian = bytes.starts_with("\xFF\xFE");
    if (!littleEndian && !bytes.starts_with("\xFE\xFF")) return firstLine(bytes);
    // UTF-16: the line ends at the first CR or LF code unit.
    std::size_t end = 2;
    while (end + 1 < bytes.size()) {
        const char low = bytes[littleEndian ? end : end + 1], high = bytes[littleEndian ? end + 1 : end];
        if (high == 0 && (low == '\r' || low == '\n')) break;
        end += 2;
    }
    if (end + 1 >= bytes.size()) end = bytes.size();  // no break: the whole text, an odd last byte included
    return utf16ToUtf8(bytes.substr(2, end - 2), !littleEndian);
}

bool isPdf(std::string_view bytes) { return recognise(firstTextLine(bytes)) == DocumentKind::Pdf; }

} // namespace kivora
