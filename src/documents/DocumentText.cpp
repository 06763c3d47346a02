/*
 * Keeps a text document as one UTF-8 block plus separately owned lines, so that editing a line
 * leaves the block untouched. starts_ holds the offset of each block line, pieces_ lists runs of
 * block lines and single owned lines in document order, and ends_ holds the line total after each
 * piece. Loading makes one piece of the whole block, splice cuts runs open to put owned lines in,
 * and toBytes walks the pieces to write the text back. pieces_ and ends_ must stay in step. The
 * functions at the end recognise XML and PDF by their first line.
 */
#include "documents/DocumentText.h"

#include "base/Ascii.h"
#include "base/Files.h"
#include "base/Utf8.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>
#include <stdexcept>

namespace kivora {

namespace {

// The encoding a byte-order mark names, and the mark's length.
std::pair<TextEncoding, std::size_t> encodingOf(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) return {TextEncoding::Utf8Bom, 3};
    if (bytes.starts_with("\xFF\xFE")) return {TextEncoding::Utf16LE, 2};
    if (bytes.starts_with("\xFE\xFF")) return {TextEncoding::Utf16BE, 2};
    // Without a mark the bytes are taken as UTF-8; UTF-16 is recognised only by its mark.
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
    // Members change only after the text is decoded, so an exception while decoding leaves the old
    // document whole.
    encoding_ = encoding;
    block_ = std::move(text);
    splitBlock();
}

void DocumentText::takeBytes(std::string&& bytes) {
    const auto [encoding, mark] = encodingOf(bytes);
    // UTF-16 needs a new string for the decoded text anyway. The UTF-8 case below reuses the
    // caller's buffer and only cuts the mark off its front.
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
    starts_.clear();
    pieces_.clear();
    ends_.clear();
    owned_.clear();
    spare_.clear();
    // CRLF is the answer for text without a break. Otherwise the first break found decides for the
    // whole document, so "a\nb\r\nc" is written back with LF throughout.
    lineBreak_ = LineBreak::CrLf;
    finalBreak_ = false;
    starts_.reserve(countByte(block_, '\n') + 1);
    bool breakSeen = false;
    LineSplitter splitter(block_);
    for (std::string_view line; splitter.next(line);) {
        // Offsets rather than pointers are stored, so they stay right when block_ grows and its
        // memory moves.
        starts_.push(static_cast<std::uint64_t>(line.data() - block_.data()));
        const std::optional<LineBreak> kind = splitter.lastBreak();
        // Overwritten for each line, so after the loop it tells whether the last line ended in a
        // break.
        finalBreak_ = kind.has_value();
        if (kind && !breakSeen) {
            lineBreak_ = *kind;
            breakSeen = true;
        }
    }
    pushBlockLines(0);
    ++revision_;
}

// Adds the block's lines from `firstLine` to its end as one piece at the end of the document.
void DocumentText::pushBlockLines(std::uint64_t firstLine) {
    // Nothing was added since firstLine: an empty piece would break the rule that each piece holds
    // at least one line.
    if (firstLine >= starts_.count()) return;
    Piece piece;
    piece.first = firstLine;
    piece.count = starts_.count() - firstLine;
    piece.owned = 0;
    pieces_.push_back(piece);
    ends_.push_back(count() + piece.count);
}

std::string_view DocumentText::blockLine(std::size_t k) const {
    const std::uint64_t start = starts_.start(k);
    std::uint64_t end = k + 1 < starts_.count() ? starts_.start(k + 1) : block_.size();
    // The line's break, if it has one, is the last one or two bytes before the
    // next line: lines themselves never hold CR or LF.
    if (end > start && block_[end - 1] == '\n') {
        --end;
        if (end > start && block_[end - 1] == '\r') --end;
    } else if (end > start && block_[end - 1] == '\r') {
        --end;
    }
    return std::string_view(block_).substr(start, end - start);
}

std::pair<std::size_t, std::size_t> DocumentText::locate(std::size_t index) const {
    if (index >= count()) throw std::out_of_range("line index out of range");
    if (pieces_.size() == 1) return {0, index};
    const auto it = std::upper_bound(ends_.begin(), ends_.end(), static_cast<std::uint64_t>(index));
    const auto p = static_cast<std::size_t>(it - ends_.begin());
    return {p, index - (p ? ends_[p - 1] : 0)};
}

std::string_view DocumentText::line(std::size_t index) const {
    const auto [p, k] = locate(index);
    const Piece& piece = pieces_[p];
    // The view points into owned_ or block_, so a later change to the document can invalidate it.
    return piece.owned ? std::string_view(owned_[piece.first]) : blockLine(piece.first + k);
}

void DocumentText::appendLfLines(std::string_view text) {
    std::uint64_t firstNew = starts_.count();
    if (!text.empty() && std::memchr(text.data(), '\r', text.size()) == nullptr) {
        // No CR anywhere: the text goes into the block as it is, in one piece,
        // and its lines start after each LF (one that ends the text starts none).
        const std::uint64_t base = block_.size();
        // The text must not be a view into this document: growing the block can move its memory,
        // and the scan below still reads the text.
        block_.append(text);
        starts_.push(base);
        const char* const begin = text.data();
        const char* const last = begin + text.size() - 1;
        // The search stops before the last byte, so an LF there starts no line: "a\nb\n" gives
        // starts at base and base + 2 only.
        for (const char* p = begin; (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(last - p)))) != nullptr; ++p)
            starts_.push(base + static_cast<std::uint64_t>(p - begin) + 1);
        pushBlockLines(firstNew);
        ++revision_;
        return;
    }
    // With a CR somewhere, lines are taken one by one. "a\nb\rc\nd" becomes three pieces: a block
    // run with "a", the owned line "b\rc" and a block run with "d".
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        if (line.find('\r') != std::string_view::npos) {
            // A CR inside a line would read as a break in the block: this line keeps its own storage.
            pushBlockLines(firstNew);
            Piece piece;
            piece.first = ownSlot(std::string(line));
            piece.count = 1;
            piece.owned = 1;
            pieces_.push_back(piece);
            ends_.push_back(count() + 1);
            // The next run of block lines begins after those already pushed; without this they
            // would enter the document twice.
            firstNew = starts_.count();
        } else {
            starts_.push(block_.size());
            block_.append(line);
            if (end < text.size()) block_ += '\n';
        }
        start = end + 1;
    }
    pushBlockLines(firstNew);
    ++revision_;
}

void DocumentText::load(const std::filesystem::path& path) {
    takeBytes(readFileBytes(path));
}

std::vector<std::string> DocumentText::lines() const {
    std::vector<std::string> all;
    all.reserve(count());
    for (const Piece& piece : pieces_) {
        if (piece.owned) all.emplace_back(owned_[piece.first]);
        else
            for (std::uint64_t k = piece.first; k < piece.first + piece.count; ++k) all.emplace_back(blockLine(k));
    }
    return all;
}

std::string DocumentText::toBytes() const {
    const std::string_view brk = lineBreak_ == LineBreak::CrLf ? "\r\n" : (lineBreak_ == LineBreak::Lf ? "\n" : "\r");
    const std::size_t n = count();
    std::string text;
    // Room for the text plus two bytes of break per line, counted before any conversion to UTF-16.
    std::size_t total = block_.size();
    for (const Piece& piece : pieces_)
        total += piece.owned ? owned_[piece.first].size() + 2 : piece.count * 2;
    text.reserve(total);
    std::size_t written = 0;
    const auto put = [&](std::string_view line) {
        text += line;
        // The last line gets a break only if the loaded text ended with one. The other lines get
        // the document's single kind of break, whatever they had before.
        if (++written < n || finalBreak_) text += brk;
    };
    for (const Piece& piece : pieces_) {
        if (piece.owned) put(owned_[piece.first]);
        else
            for (std::uint64_t k = piece.first; k < piece.first + piece.count; ++k) put(blockLine(k));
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

std::size_t DocumentText::indexBytes() const {
    // Counts the line index alone, without the text in block_ and owned_.
    return starts_.heapBytes() + pieces_.capacity() * sizeof(Piece) + ends_.capacity() * sizeof(std::uint64_t);
}

std::uint64_t DocumentText::ownSlot(std::string text) {
    // Pieces refer to owned lines by slot number, so slots are never erased from the middle of
    // owned_. Emptied ones wait in spare_ and are filled again first.
    if (!spare_.empty()) {
        const std::uint64_t slot = spare_.back();
        spare_.pop_back();
        owned_[slot] = std::move(text);
        return slot;
    }
    owned_.push_back(std::move(text));
    return owned_.size() - 1;
}

void DocumentText::releaseSlot(std::uint64_t slot) {
    owned_[slot] = std::string();
    spare_.push_back(slot);
}

void DocumentText::recount(std::size_t fromPiece) {
    ends_.resize(pieces_.size());
    // The totals before fromPiece are taken as correct; only those from there on are rebuilt.
    std::uint64_t total = fromPiece ? ends_[fromPiece - 1] : 0;
    for (std::size_t p = fromPiece; p < pieces_.size(); ++p) {
        total += pieces_[p].count;
        ends_[p] = total;
    }
}

// Returns the number of the piece that starts at the given line, cutting a run if needed; an index
// at or past the end gives pieces_.size(). The document's lines stay the same, so revision_ does
// not change.
std::size_t DocumentText::splitAt(std::size_t index) {
    if (index >= count()) return pieces_.size();
    const auto [p, k] = locate(index);
    if (k == 0) return p;
    // Only a run of block lines holds more than one line: cut it in two.
    Piece tail = pieces_[p];
    tail.first += k;
    tail.count = tail.count - k;
    pieces_[p].count = k;
    pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(p + 1), tail);
    // A run of 10 lines cut at 4 becomes runs of 4 and 6. The old total of 10 now belongs to the
    // tail, and 10 - 6 = 4 goes in before it.
    ends_.insert(ends_.begin() + static_cast<std::ptrdiff_t>(p), ends_[p] - tail.count);
    return p + 1;
}

void DocumentText::splice(std::size_t from, std::size_t to, std::vector<std::string>&& lines) {
    const std::size_t first = splitAt(from);
    // As `to` is not below `from`, this second cut adds a piece only behind `first`, which
    // therefore stays right.
    const std::size_t last = splitAt(to);
    // Slots are released before the new lines are stored, so those lines can reuse them.
    for (std::size_t p = first; p < last; ++p)
        if (pieces_[p].owned) releaseSlot(pieces_[p].first);
    std::vector<Piece> fresh;
    fresh.reserve(lines.size());
    for (std::string& l : lines) {
        Piece piece;
        piece.first = ownSlot(std::move(l));
        piece.count = 1;
        piece.owned = 1;
        fresh.push_back(piece);
    }
    const auto at = pieces_.begin() + static_cast<std::ptrdiff_t>(first);
    // Old and new pieces are overwritten in place as far as they pair up, and only the difference
    // is erased or inserted. Three pieces replaced by one means one copy and two erased.
    const auto common = std::min(last - first, fresh.size());
    std::copy(fresh.begin(), fresh.begin() + static_cast<std::ptrdiff_t>(common), at);
    if (last - first > common)
        pieces_.erase(at + static_cast<std::ptrdiff_t>(common), pieces_.begin() + static_cast<std::ptrdiff_t>(last));
    else
        pieces_.insert(at + static_cast<std::ptrdiff_t>(common), fresh.begin() + static_cast<std::ptrdiff_t>(common), fresh.end());
    recount(first);
    ++revision_;
}

void DocumentText::replace(std::size_t index, std::string text) {
    const auto [p, k] = locate(index);
    if (pieces_[p].owned) {
        owned_[pieces_[p].first] = std::move(text);
        ++revision_;
        return;
    }
    std::vector<std::string> one;
    one.push_back(std::move(text));
    splice(index, index + 1, std::move(one));
}

void DocumentText::remove(std::size_t index) {
    // Needed because splitAt takes an index past the end as the end: splice would remove nothing
    // and still raise revision_.
    if (index >= count()) throw std::out_of_range("line index out of range");
    splice(index, index + 1, {});
}

void DocumentText::insert(std::size_t index, std::string text) {
    // An index equal to count() is allowed and adds the line at the end.
    if (index > count()) throw std::out_of_range("line index out of range");
    std::vector<std::string> one;
    one.push_back(std::move(text));
    splice(index, index, std::move(one));
}

// encoding_, lineBreak_ and finalBreak_ are kept, so lines given to assign are written in the
// format of the document held before.
void DocumentText::clear() {
    starts_.clear();
    pieces_.clear();
    ends_.clear();
    owned_.clear();
    spare_.clear();
    block_ = std::string();
    ++revision_;
}

void DocumentText::assign(std::vector<std::string> lines) {
    clear();
    splice(0, 0, std::move(lines));
}

void DocumentText::editLine(std::size_t index, std::size_t pos, std::size_t count, std::string_view text) {
    const std::string_view before = line(index);
    // Subtracting after the first test cannot wrap, whereas pos + count could overflow and slip
    // through.
    if (pos > before.size() || count > before.size() - pos) throw std::out_of_range("line position out of range");
    const auto [p, k] = locate(index);
    if (!pieces_[p].owned) {
        // The block is not edited in place, as that would shift the offsets of the lines behind;
        // the changed copy becomes an owned line.
        std::string copy(before);
        copy.replace(pos, count, text);
        replace(index, std::move(copy));
        return;
    }
    owned_[pieces_[p].first].replace(pos, count, text);
    ++revision_;
}

void DocumentText::replaceLines(std::size_t first, std::size_t count, std::vector<std::string> lines) {
    if (first > this->count() || count > this->count() - first) throw std::out_of_range("line index out of range");
    splice(first, first + count, std::move(lines));
}

// Five characters are enough for both marks: "<?xml version" gives "<?XML" and "%PDF-1.7" gives
// "%PDF-". The line must come without its byte-order mark, as firstTextLine returns it.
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
        // Both bytes are tested, since one alone can belong to another character: U+010A has the
        // low byte of LF but a high byte of 1.
        if (high == 0 && (low == '\r' || low == '\n')) break;
        end += 2;
    }
    if (end + 1 >= bytes.size()) end = bytes.size();  // no break: the whole text, an odd last byte included
    return utf16ToUtf8(bytes.substr(2, end - 2), !littleEndian);
}

bool isPdf(std::string_view bytes) { return recognise(firstTextLine(bytes)) == DocumentKind::Pdf; }

} // namespace kivora
