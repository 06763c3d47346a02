#pragma once
// The document text: the lines of the open file, as the raw-text view shows them
// and as the editing commands rewrite them. Lines are UTF-8 byte strings without
// their line-break characters.
//
// The text as loaded stays one block of bytes, and a line is a range of it; a
// line that is edited moves to storage of its own. So a file of a million lines
// costs one copy of its bytes and 16 bytes a line, not a string for each.

#include "base/Lines.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kivora {

// How the file's bytes were encoded; kept so the text can be written back alike.
enum class TextEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE };

class DocumentText {
public:
    // Decodes raw file bytes: a UTF-8 / UTF-16 LE / UTF-16 BE byte-order mark is
    // recognised and dropped, UTF-16 is converted to UTF-8, the text is split at
    // CR LF, lone LF and lone CR, and an empty last line is not counted.
    void loadBytes(std::string_view bytes);
    // The same, taking the bytes over instead of copying them where it can.
    void takeBytes(std::string&& bytes);
    // Reads the whole file at once; throws std::runtime_error when it cannot.
    void load(const std::filesystem::path& path);
    // Writes the lines back in the encoding and line-break kind they were read in.
    void save(const std::filesystem::path& path) const;
    std::string toBytes() const;

    std::size_t count() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    // A line's bytes; valid until that line or the whole text changes. Throws
    // std::out_of_range past the last line.
    std::string_view line(std::size_t index) const { return view(lines_.at(index)); }
    // Every line, copied (for tests and small documents).
    std::vector<std::string> lines() const;

    void replace(std::size_t index, std::string text);
    void remove(std::size_t index);
    void insert(std::size_t index, std::string text);
    void append(std::string text) { insert(lines_.size(), std::move(text)); }
    // Appends the lines of UTF-8 text split at LF only (a last line without LF
    // counts, an LF at the very end starts no further line), kept as ranges of
    // the loaded block like the lines read from a file.
    void appendLfLines(std::string_view text);
    void clear();
    // Replaces every line at once (used by views that edit in bulk).
    void assign(std::vector<std::string> lines);
    // Replaces `count` bytes at byte `pos` of one line in place, so a long line
    // is not copied for a small change.
    void editLine(std::size_t index, std::size_t pos, std::size_t count, std::string_view text);
    // Replaces the `count` lines from `first` on by `lines`, in one step.
    void replaceLines(std::size_t first, std::size_t count, std::vector<std::string> lines);

    TextEncoding encoding() const { return encoding_; }
    // The kind of the file's first line break (files that mix kinds keep the first).
    LineBreak lineBreak() const { return lineBreak_; }
    bool endsWithBreak() const { return finalBreak_; }

    // Increases on every change, so views can tell that lines changed under them.
    std::uint64_t revision() const { return revision_; }

private:
    // A line: `size` bytes at `at` of the loaded block, or the string owned_[at].
    struct Line {
        std::uint64_t at = 0;
        std::uint64_t size : 63;
        std::uint64_t owned : 1;
    };
    std::string_view view(const Line& l) const {
        return l.owned ? std::string_view(owned_[l.at]) : std::string_view(block_).substr(l.at, l.size);
    }
    // The line's own storage, made from its current bytes when it has none yet.
    std::string& own(std::size_t index);
    Line ownedLine(std::string text);
    void release(const Line& l);
    void splitBlock();

    std::string block_;  // the text as loaded, UTF-8
    std::vector<Line> lines_;
    std::deque<std::string> owned_;      // lines with storage of their own (never moved)
    std::vector<std::uint64_t> spare_;   // owned_ slots no line uses
    TextEncoding encoding_ = TextEncoding::Utf8;
    LineBreak lineBreak_ = LineBreak::CrLf;
    bool finalBreak_ = true;
    std::uint64_t revision_ = 0;
};

// Recognition key of a document: the first line with bytes 0..32 removed at both
// ends, cut to 5 bytes, ASCII a-z upper-cased. "<?XML" is XML, "%PDF-" a PDF.
std::string recognitionKey(std::string_view firstLine);

enum class DocumentKind { Xml, Pdf, Unknown };
DocumentKind recognise(std::string_view firstLine);

// The first line of a file's bytes as DocumentText::loadBytes makes it: the
// byte-order mark dropped, UTF-16 converted, cut at the first CR or LF.
std::string firstTextLine(std::string_view bytes);

// Whether a file's bytes (or its first line) are a PDF: the recognition key of
// its first line is "%PDF-". The one rule for opening a document, choosing a
// PDF to attach and rendering a file from the command line.
bool isPdf(std::string_view bytes);

} // namespace kivora
