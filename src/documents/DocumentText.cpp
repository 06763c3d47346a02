#include "documents/DocumentText.h"

#include "base/Ascii.h"
#include "base/Files.h"
#include "base/Utf8.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace kivora {

namespace {

// The encoding a byte-order mark names, and the mark's length.
std::pair<TextEncoding, std::size_t> encodingOf(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) return {TextEncoding::Utf8Bom, 3};
    if (bytes.starts_with("\xFF\xFE")) return {TextEncoding::Utf16LE, 2};
    if (bytes.starts_with("\xFE\xFF")) return {TextEncoding::Utf16BE, 2};
    return {TextEncoding::Utf8, 0};
}

} // namespace

void DocumentText::loadBytes(std::string_view bytes) {
    const auto [encoding, mark] = encodingOf(bytes);
    std::string text;
    if (encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE)
        text = utf16ToUtf8(bytes.substr(mark), encoding == TextEncoding::Utf16BE);
    else
        text.assign(bytes.substr(mark));
    encoding_ = encoding;
    block_ = std::move(text);
    splitBlock();
}

void DocumentText::takeBytes(std::string&& bytes) {
    const auto [encoding, mark] = encodingOf(bytes);
    if (encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE) {
        loadBytes(bytes);
        return;
    }
    encoding_ = encoding;
    block_ = std::move(bytes);
    block_.erase(0, mark);
    splitBlock();
}

void DocumentText::splitBlock() {
    lines_.clear();
    owned_.clear();
    spare_.clear();
    lineBreak_ = LineBreak::CrLf;
    finalBreak_ = false;
    lines_.reserve(countByte(block_, '\n') + 1);
    bool breakSeen = false;
    LineSplitter splitter(block_);
    for (std::string_view line; splitter.next(line);) {
        lines_.push_back({static_cast<std::uint64_t>(line.data() - block_.data()), line.size(), 0});
        const std::optional<LineBreak> kind = splitter.lastBreak();
        finalBreak_ = kind.has_value();
        if (kind && !breakSeen) {
            lineBreak_ = *kind;
            breakSeen = true;
        }
    }
    ++revision_;
}

void DocumentText::appendLfLines(std::string_view text) {
    const std::size_t base = block_.size();
    block_.append(text);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines_.push_back({base + start, end - start, 0});
        start = end + 1;
    }
    ++revision_;
}

void DocumentText::load(const std::filesystem::path& path) {
    takeBytes(readFileBytes(path));
}

std::vector<std::string> DocumentText::lines() const {
    std::vector<std::string> all;
    all.reserve(lines_.size());
    for (const Line& l : lines_) all.emplace_back(view(l));
    return all;
}

std::string DocumentText::toBytes() const {
    const char* brk = lineBreak_ == LineBreak::CrLf ? "\r\n" : (lineBreak_ == LineBreak::Lf ? "\n" : "\r");
    std::string text;
    std::size_t total = 0;
    for (const Line& l : lines_) total += view(l).size() + 2;
    text.reserve(total);
    for (std::size_t k = 0; k < lines_.size(); ++k) {
        text += view(lines_[k]);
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
    saveUserFile(path, toBytes());
}

DocumentText::Line DocumentText::ownedLine(std::string text) {
    std::uint64_t slot;
    if (!spare_.empty()) {
        slot = spare_.back();
        spare_.pop_back();
        owned_[slot] = std::move(text);
    } else {
        slot = owned_.size();
        owned_.push_back(std::move(text));
    }
    return {slot, 0, 1};
}

void DocumentText::release(const Line& l) {
    if (!l.owned) return;
    owned_[l.at] = std::string();
    spare_.push_back(l.at);
}

std::string& DocumentText::own(std::size_t index) {
    Line& l = lines_.at(index);
    if (!l.owned) l = ownedLine(std::string(view(l)));
    return owned_[l.at];
}

void DocumentText::replace(std::size_t index, std::string text) {
    Line& l = lines_.at(index);
    if (l.owned) owned_[l.at] = std::move(text);
    else l = ownedLine(std::move(text));
    ++revision_;
}

void DocumentText::remove(std::size_t index) {
    if (index >= lines_.size()) throw std::out_of_range("line index out of range");
    release(lines_[index]);
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
    ++revision_;
}

void DocumentText::insert(std::size_t index, std::string text) {
    if (index > lines_.size()) throw std::out_of_range("line index out of range");
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index), ownedLine(std::move(text)));
    ++revision_;
}

void DocumentText::clear() {
    lines_.clear();
    owned_.clear();
    spare_.clear();
    block_ = std::string();
    ++revision_;
}

void DocumentText::assign(std::vector<std::string> lines) {
    lines_.clear();
    owned_.clear();
    spare_.clear();
    block_ = std::string();
    lines_.reserve(lines.size());
    for (std::string& l : lines) lines_.push_back(ownedLine(std::move(l)));
    ++revision_;
}

void DocumentText::editLine(std::size_t index, std::size_t pos, std::size_t count, std::string_view text) {
    const std::string_view before = line(index);
    if (pos > before.size() || count > before.size() - pos) throw std::out_of_range("line position out of range");
    own(index).replace(pos, count, text);
    ++revision_;
}

void DocumentText::replaceLines(std::size_t first, std::size_t count, std::vector<std::string> lines) {
    if (first > lines_.size() || count > lines_.size() - first) throw std::out_of_range("line index out of range");
    for (std::size_t k = first; k < first + count; ++k) release(lines_[k]);
    const std::size_t common = std::min(count, lines.size());
    for (std::size_t k = 0; k < common; ++k) lines_[first + k] = ownedLine(std::move(lines[k]));
    const auto at = lines_.begin() + static_cast<std::ptrdiff_t>(first + common);
    if (count > common) {
        lines_.erase(at, at + static_cast<std::ptrdiff_t>(count - common));
    } else {
        std::vector<Line> fresh;
        fresh.reserve(lines.size() - common);
        for (std::size_t k = common; k < lines.size(); ++k) fresh.push_back(ownedLine(std::move(lines[k])));
        lines_.insert(at, fresh.begin(), fresh.end());
    }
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
    const auto [encoding, mark] = encodingOf(bytes);
    if (encoding != TextEncoding::Utf16LE && encoding != TextEncoding::Utf16BE) {
        const std::string_view text = bytes.substr(mark);
        return std::string(text.substr(0, text.find_first_of("\r\n")));
    }
    const bool littleEndian = encoding == TextEncoding::Utf16LE;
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
