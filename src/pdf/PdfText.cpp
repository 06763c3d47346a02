/*
 * Reads a PDF from memory through MuPDF and turns its characters into one searchable string that
 * can be traced back to pages and boxes. readPdfText opens the document in a cloned context and
 * feeds each page through beginPage, addChar, endLine and endBlock. That order matters, as these
 * calls pass on what they saw through the flags pendingSpace_, lineEndHyphen_ and softHyphen_.
 * Whether a space or a hyphen stands between two characters is settled only when the second one
 * arrives. text_ and source_ run in step, and place follows source_ into glyphs_ to find the
 * boxes.
 */
#include "pdf/PdfText.h"

#include "pdf/PDFDoc.h"

#include <mupdf/fitz.h>

#include "pdf/FzCall.h"
#include "pdf/FzLocks.h"

#include <algorithm>

namespace kivora {

namespace {


void ignoreMessage(void*, const char*) {}

// The readings' base context: made once, with the program's shared locks
// (FzLocks.h) and the document handlers, and never used itself. Each reading
// works in a clone of it (fz_clone_context), made, used and released on the
// reading's own thread; the clones share the base's locks, allocator and store
// and have their own exception stacks. The base is kept to the end of the
// process, as a clone may still be at work while statics are destroyed.
fz_context* baseTextContext() {
    // A function-local static, so threads that arrive together wait for one initialisation. A
    // failure is kept as well: after a null result no later call tries again, and every reading
    // ends in PdfTextError.
    static fz_context* const base = []() -> fz_context* {
        // Cloning for use on several threads needs a context made with locks; they cannot be added
        // afterwards.
        fz_context* ctx = fz_new_context(nullptr, sharedFzLocks(), FZ_STORE_DEFAULT);
        if (!ctx) return nullptr;
        fz_set_warning_callback(ctx, ignoreMessage, nullptr);
        fz_set_error_callback(ctx, ignoreMessage, nullptr);
        std::string error;
        // Registered on the base, so that a clone can open documents without registering anything
        // itself.
        if (!fzCall(ctx, error, [&] { fz_register_document_handlers(ctx); })) {
            fz_drop_context(ctx);
            return nullptr;
        }
        return ctx;
    }();
    return base;
}

// A context for one reading on the calling thread: a clone of the base.
fz_context* newTextContext() {
    fz_context* base = baseTextContext();
    if (!base) return nullptr;
    fz_context* ctx = fz_clone_context(base);
    if (!ctx) return nullptr;
    // A damaged PDF is reported through the error thrown, not on standard error.
    fz_set_warning_callback(ctx, ignoreMessage, nullptr);
    fz_set_error_callback(ctx, ignoreMessage, nullptr);
    return ctx;
}

// The structured text of one page, released once.
class FzStextOwner {
public:
    explicit FzStextOwner(fz_context* ctx) : ctx_(ctx) {}
    // Runs before the context is dropped, as the owner is local to the page loop. The drop goes
    // through fzCall so that no MuPDF error leaves a destructor.
    ~FzStextOwner() {
        if (!page_) return;
        fz_stext_page* page = page_;
        page_ = nullptr;
        std::string ignored;
        fzCall(ctx_, ignored, [&] { fz_drop_stext_page(ctx_, page); });
    }
    FzStextOwner(const FzStextOwner&) = delete;
    FzStextOwner& operator=(const FzStextOwner&) = delete;
    fz_stext_page* get() const { return page_; }
    // Takes the page over without releasing one held before, so an owner adopts only once.
    void adopt(fz_stext_page* page) { page_ = page; }

private:
    fz_context* ctx_;
    fz_stext_page* page_ = nullptr;
};

bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool isLetter(char32_t c) { return isLetterOrDigit(c) && !isDigit(c); }

// Folds one character to one character, so the text never changes length. In 0x100 to 0x17F
// capital and small letter are neighbours, but which of them is even differs by stretch: 0x160
// becomes 0x161 through c | 1, while 0x141 is an odd capital and becomes 0x142 through c + 1.
char32_t foldCase(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c < 0xC0) return c;
    if (c <= 0xDE) return c == 0xD7 ? c : c + 32;
    if (c >= 0x100 && c <= 0x17F) {
        if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c | 1;
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
        if (c == 0x178) return 0xFF;
        return c;
    }
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

} // namespace

bool isLetterOrDigit(char32_t c) {
    if (c < 0x80) return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
    // 0xD7 and 0xF7 are the multiplication and division signs, which lie among the Latin letters.
    if (c >= 0xC0 && c <= 0x24F) return c != 0xD7 && c != 0xF7;
    return (c >= 0x370 && c <= 0x3FF) || (c >= 0x400 && c <= 0x4FF);
}

char32_t normaliseChar(char32_t c) {
    switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0xA0: case 0x1680: case 0x202F:
    case 0x205F: case 0x3000:
        return U' ';
    // 0 tells the caller to drop the character. addChar looks for 0xAD before it calls this,
    // because a soft hyphen must still be remembered for the line end.
    case 0xAD: case 0x200B: case 0x200C: case 0x200D: case 0x2060: case 0xFEFF:
        return 0;
    case 0x2212: case 0xFE63: case 0xFF0D:
        return U'-';
    case 0x2018: case 0x2019: case 0x02BC: case 0x2032: case 0xFF07:
        return U'\'';
    default:
        break;
    }
    if (c >= 0x2000 && c <= 0x200A) return U' ';
    if (c >= 0x2010 && c <= 0x2015) return U'-';
    return foldCase(c);
}

// ---- building ----

void PdfText::beginPage(const PdfBox& bounds) {
    // Closes what the previous page left open, so a word is never joined across two pages.
    endBlock();
    pages_.push_back(bounds);
}

// The only place where text_ grows: both vectors get one entry, so that an index into text_ is
// valid in source_ too.
void PdfText::appendChar(char32_t c, std::int32_t glyph) {
    text_.push_back(c);
    source_.push_back(glyph);
    if (c != U' ') ++printable_;
}

void PdfText::addChar(char32_t c, const PdfBox& box) {
    // Text added before any beginPage gets a page with an empty box; otherwise the page number
    // stored below would be -1.
    if (pages_.empty()) pages_.push_back(PdfBox{});
    if (c == 0xAD) {
        softHyphen_ = true;  // dropped; joins the lines when it ends one
        return;
    }
    const char32_t n = normaliseChar(c);
    if (n == 0) return;
    if (n == U' ') {
        // Only noted here and written in front of the next printable character. The text thus
        // never starts or ends with a space and never holds two in a row.
        pendingSpace_ = true;
        return;
    }
    if (lineEndHyphen_) {
        // "Gent-" + "brugge": one word again; "INV-" + "2026": the hyphen kept, no space.
        lineEndHyphen_ = false;
        pendingSpace_ = false;
        // The hyphen is the last character stored, so size - 2 is the one before it. With "gent-"
        // that is t and the next line's b is a letter, so the hyphen goes; with "inv-" the 2 is no
        // letter and the hyphen stays. The removed hyphen's entry in glyphs_ remains, with nothing
        // pointing to it.
        if (isLetter(n) && text_.size() >= 2 && isLetter(text_[text_.size() - 2])) {
            text_.pop_back();
            source_.pop_back();
            --printable_;
        }
    }
    if (pendingSpace_ && !text_.empty() && text_.back() != U' ') appendChar(U' ', -1);
    pendingSpace_ = false;
    // Cleared only by a character that is kept: a blank between the soft hyphen and the line end
    // does not stop the join.
    softHyphen_ = false;
    glyphs_.push_back({static_cast<std::int32_t>(pages_.size() - 1), box});
    appendChar(n, static_cast<std::int32_t>(glyphs_.size() - 1));
}

void PdfText::endLine() {
    if (softHyphen_) {
        softHyphen_ = false;
        pendingSpace_ = false;  // the next line goes on the same word
        return;
    }
    // Blanks after the hyphen do not matter here, as a pending space is not yet in text_. A hyphen
    // that follows a space, such as a dash between words, is treated as an ordinary line end.
    if (!lineEndHyphen_ && text_.size() >= 2 && text_.back() == U'-' && isLetterOrDigit(text_[text_.size() - 2])) {
        lineEndHyphen_ = true;
        pendingSpace_ = false;
        return;
    }
    pendingSpace_ = true;
}

// Takes back what endLine may just have decided: a hyphen at the end of a block stays and is
// followed by a space.
void PdfText::endBlock() {
    softHyphen_ = false;
    lineEndHyphen_ = false;
    pendingSpace_ = true;
}

PdfText::Place PdfText::place(std::size_t begin, std::size_t end) const {
    Place where;
    end = std::min(end, text_.size());
    // Spaces carry -1 and are passed over. The first printable character fixes the page; those on
    // later pages do not widen the box.
    for (std::size_t i = begin; i < end; ++i) {
        const std::int32_t g = source_[i];
        if (g < 0) continue;
        const Glyph& glyph = glyphs_[static_cast<std::size_t>(g)];
        if (where.page < 0) {
            where.page = glyph.page;
            where.box = glyph.box;
        } else if (glyph.page == where.page) {
            where.box.x0 = std::min(where.box.x0, glyph.box.x0);
            where.box.y0 = std::min(where.box.y0, glyph.box.y0);
            where.box.x1 = std::max(where.box.x1, glyph.box.x1);
            where.box.y1 = std::max(where.box.y1, glyph.box.y1);
        }
    }
    return where;
}

// ---- reading ----

PdfText readPdfText(const std::string& bytes, const std::atomic<bool>* cancel) {
    // Declared in this order, so that pages go before the document and the
    // document before the context.
    FzContextOwner context;
    context.reset(newTextContext());
    if (!context) throw PdfTextError("no library context could be made");
    fz_context* ctx = context.get();
    FzDocumentOwner document;
    std::string error;
    {
        fz_stream* stream = nullptr;
        fz_document* doc = nullptr;
        // fz_open_memory does not copy the data, so bytes must stay unchanged until the document
        // is released, which happens before this function returns.
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
        const std::size_t size = bytes.size();
        if (!fzCall(ctx, error, [&] { stream = fz_open_memory(ctx, data, size); }))
            throw PdfTextError("the PDF cannot be read: " + error);
        const bool opened =
            fzCall(ctx, error, [&] { doc = fz_open_document_with_stream(ctx, "application/pdf", stream); });
        // A string of its own, so that dropping the stream cannot touch the message of a failed
        // opening, which is thrown just below.
        std::string ignored;
        fzCall(ctx, ignored, [&] { fz_drop_stream(ctx, stream); });
        if (!opened || !doc) throw PdfTextError("the PDF cannot be read: " + error);
        document.adopt(ctx, doc);
    }
    fz_document* doc = document.get();
    int locked = 0;
    if (!fzCall(ctx, error, [&] { locked = fz_needs_password(ctx, doc); }))
        throw PdfTextError("the PDF cannot be read: " + error);
    if (locked) throw PdfTextError("the PDF is protected by a password");
    int count = 0;
    if (!fzCall(ctx, error, [&] { count = fz_count_pages(ctx, doc); }))
        throw PdfTextError("the PDF's pages cannot be counted: " + error);

    PdfText text;
    for (int index = 0; index < count; ++index) {
        // Looked at once per page, so a page already begun is finished first. The exception
        // releases document and context through their owners.
        if (cancel && cancel->load()) throw PdfTextCancelled();
        FzPageOwner page;
        fz_page* loaded = nullptr;
        fz_rect bounds = fz_empty_rect;
        FzStextOwner stext(ctx);
        fz_stext_page* made = nullptr;
        const bool read = fzCall(ctx, error, [&] { loaded = fz_load_page(ctx, doc, index); }) && loaded;
        if (loaded) page.adopt(ctx, loaded, nullptr);
        const bool measured = read && fzCall(ctx, error, [&] { bounds = fz_bound_page(ctx, loaded); });
        // Called for unreadable pages too, with an empty box, so that page numbers in the result
        // stay equal to those in the document.
        text.beginPage(measured ? PdfBox{bounds.x0, bounds.y0, bounds.x1, bounds.y1} : PdfBox{});
        if (!measured || !fzCall(ctx, error, [&] { made = fz_new_stext_page_from_page(ctx, loaded, nullptr); }))
            continue;  // a damaged page: no text from it
        stext.adopt(made);
        for (const fz_stext_block* block = made->first_block; block; block = block->next) {
            if (block->type != FZ_STEXT_BLOCK_TEXT) continue;
            for (const fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
                for (const fz_stext_char* ch = line->first_char; ch; ch = ch->next) {
                    // A quad may be rotated or slanted; the upright rectangle around it is kept.
                    const fz_rect r = fz_rect_from_quad(ch->quad);
                    text.addChar(static_cast<char32_t>(ch->c), PdfBox{r.x0, r.y0, r.x1, r.y1});
                }
                text.endLine();
            }
            text.endBlock();
        }
    }
    return text;
}

} // namespace kivora
