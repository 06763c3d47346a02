#pragma once
// The text layer of a whole PDF, as MuPDF's structured text gives it page by
// page, made ready for looking values up in it: white space runs collapsed to
// one space, a word hyphenated at a line end joined again, case folded. Every
// character keeps the page it is on and its box on that page, so that text
// found in it can be shown where it lies.
//
// readPdfText makes its own MuPDF context, document and pages and releases
// them before it returns: it shares no handle with the preview's TPDFDoc or
// with another call, so any thread may run it (one context per call, used by
// the thread that made it; all contexts share the program's locks, FzLocks.h).

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace kivora {

// A rectangle in a page's own coordinates (points, y growing downwards, as
// MuPDF bounds the page).
struct PdfBox {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const PdfBox&) const = default;
};

// The PDF could not be read at all (damaged, protected by a password, no
// library context). The message is English, for logs and the JSON report.
class PdfTextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The comparison was given up before its end (a newer one replaced it).
class PdfTextCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

class PdfText {
public:
    // The normalised text of all pages, page after page.
    const std::u32string& text() const { return text_; }
    int pageCount() const { return static_cast<int>(pages_.size()); }
    const PdfBox& pageBounds(int page) const { return pages_[static_cast<std::size_t>(page)]; }
    // Characters that are not white space, over all pages.
    std::size_t printable() const { return printable_; }

    // Where the characters [begin, end) of text() lie: the page of the first
    // printable one and the box around those of them on that page; page -1
    // when the range holds none.
    struct Place {
        int page = -1;
        PdfBox box;
    };
    Place place(std::size_t begin, std::size_t end) const;

    // ---- building (readPdfText, and tests that need no PDF) ----
    void beginPage(const PdfBox& bounds);
    void addChar(char32_t c, const PdfBox& box);  // on the page begun last
    void endLine();
    void endBlock();  // also ends the line

private:
    void appendChar(char32_t c, std::int32_t glyph);

    struct Glyph {
        std::int32_t page;
        PdfBox box;
    };
    std::u32string text_;
    std::vector<std::int32_t> source_;  // per character of text_: its glyph, -1 for a space put in
    std::vector<Glyph> glyphs_;
    std::vector<PdfBox> pages_;
    std::size_t printable_ = 0;
    bool pendingSpace_ = false;
    bool lineEndHyphen_ = false;  // the line ended in a hyphen after a letter or digit
    bool softHyphen_ = false;     // a soft hyphen was the last character of the line
};

// The comparison form of one character: case folded, every kind of space a
// space, every dash a hyphen, typographic apostrophes the plain one, soft
// hyphens 0 (dropped).
char32_t normaliseChar(char32_t c);
bool isLetterOrDigit(char32_t c);  // for word boundaries (letters of the Latin, Greek and Cyrillic scripts)

// Reads the text of every page of a PDF held in memory. cancel, when set and
// true, stops it between pages with PdfTextCancelled. Throws PdfTextError when
// the document cannot be opened; a page that cannot be read adds no text.
PdfText readPdfText(const std::string& bytes, const std::atomic<bool>* cancel = nullptr);

} // namespace kivora
