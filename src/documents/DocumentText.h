#pragma once
// The document text: the lines of the open file, as the raw-text view shows them
// and as the editing commands rewrite them. Lines are UTF-8 byte strings without
// their line-break characters.
//
// The text as loaded stays one block of bytes with an index of where its lines
// start (about two bytes a line), and the document is a list of pieces: runs of
// lines of that block, or a line the user changed, which has storage of its
// own. A file of a million lines costs one copy of its bytes and its index; an
// edit splits one piece and leaves the rest of the block alone.

#include "base/Lines.h"
#include "documents/LineStarts.h"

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

    std::size_t count() const { return ends_.empty() ? 0 : ends_.back(); }
    bool empty() const { return count() == 0; }
    // A line's bytes; valid until that line or the whole text changes. Throws
    // std::out_of_range past the last line.
    std::string_view line(std::size_t index) const;
    // Every line, copied (for tests and small documents).
    std::vector<std::string> lines() const;

    void replace(std::size_t index, std::string text);
    void remove(std::size_t index);
    void insert(std::size_t index, std::string text);
    void append(std::string text) { insert(count(), std::move(text)); }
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

    // The bytes as loaded, and any lines appended since: for a file in UTF-8
    // without a byte-order mark, just after loading, the file's bytes exactly.
    std::string_view loadedBlock() const { return block_; }

    TextEncoding encoding() const { return encoding_; }
    // The kind of the file's first line break (files that mix kinds keep the first).
    LineBreak lineBreak() const { return lineBreak_; }
    bool endsWithBreak() const { return finalBreak_; }

    // Increases on every change, so views can tell that lines changed under them.
    std::uint64_t revision() const { return revision_; }

    // The bytes the text holds on the heap beyond its block (index and pieces).
    std::size_t indexBytes() const;

private:
    // A run of lines: `count` lines of the block from its line `first` on, or
    // (owned) the one line owned_[first].
    struct Piece {
        std::uint64_t first = 0;
        std::uint64_t count : 63;
        std::uint64_t owned : 1;
    };
    // Line k of the block, without its break.
    std::string_view blockLine(std::size_t k) const;
    // The piece that holds line `index`, and the line's place in it.
    std::pair<std::size_t, std::size_t> locate(std::size_t index) const;
    // Makes a piece start at line `index` (splitting one when needed) and returns it;
    // pieces_.size() for the end.
    std::size_t splitAt(std::size_t index);
    // Removes lines [from, to) and puts `lines` in their place, one owned piece each.
    void splice(std::size_t from, std::size_t to, std::vector<std::string>&& lines);
    void recount(std::size_t fromPiece);
    std::uint64_t ownSlot(std::string text);
    void releaseSlot(std::uint64_t slot);
    void pushBlockLines(std::uint64_t firstLine);
    void splitBlock();

    std::string block_;  // the text as loaded, UTF-8, and lines appended later
    LineStarts starts_;  // where each line of the block starts
    std::vector<Piece> pieces_;
    std::vector<std::uint64_t> ends_;    // per piece: the document's line count up to its end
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
