#pragma once
// TPDFDoc: the program's only contact with MuPDF. One instance opens one PDF,
// from a file or from bytes in memory, and owns its library context, its document and at most one loaded page;
// it measures the page, sizes and centres the preview surface, sets the two
// scroll bars, writes the status text and renders the page, whole or one
// region of it at a time, into 32-bit bitmaps.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

struct fz_context;
struct fz_display_list;
struct fz_document;
struct fz_page;
struct fz_separations;

namespace kivora {

// The installed MuPDF's own version text (FZ_VERSION), asked for when the
// context is created.
extern const char* const LibraryVersion;

// Widths and heights of a zoomed page's bitmap, each side at most this many
// pixels, and at most this many pixels in all (160 MB at 4 bytes a pixel).
// An A4 page at 400 % (about 4230 x 5990) stays well inside; an A0 page at
// 400 % or a hostile 200-inch page at 55 % does not.
// Both bounds hold for a whole-page bitmap (DrawPage, --render). The preview
// draws tiles and never holds the whole page, so for it only the side bound
// applies: it keeps the surface widget's geometry and the scroll bars' ranges
// well inside what Qt and the window system handle. The largest page a PDF may
// declare (14 400 pt) passes it up to about 78 %, and still costs only the
// tiles that show.
constexpr int kMaxSurfaceSide = 20000;
constexpr std::int64_t kMaxSurfacePixels = 40'000'000;

// The zoomed page would need a bitmap beyond the bounds above.
class SurfaceTooLargeError : public std::runtime_error {
public:
    SurfaceTooLargeError() : std::runtime_error("The page is too large to show at this zoom.") {}
};

// What the wrapper needs of the preview's drawing surface.
class PdfSurface {
public:
    virtual ~PdfSurface() = default;
    virtual int outerWidth() const = 0;
    virtual int outerHeight() const = 0;
    virtual void setOuterSize(int width, int height) = 0;
    virtual void setOuterPos(int left, int top) = 0;
    // Makes a new picture at once: background, bevels, then the redraw event.
    virtual void redrawBitmap() = 0;
};

// The panel that holds (and clips) the surface.
class PdfHolder {
public:
    virtual ~PdfHolder() = default;
    virtual int clientWidth() const = 0;
    virtual int clientHeight() const = 0;
};

// A scroll bar's settings, applied in the order of the fields.
struct ScrollBarSetup {
    int pageSize = 0;
    int minimum = 0;
    int maximum = 0;
    int smallStep = 0;
    int largeStep = 0;
    int position = 0;
    bool operator==(const ScrollBarSetup&) const = default;
};

class PdfScrollBar {
public:
    virtual ~PdfScrollBar() = default;
    virtual void setup(const ScrollBarSetup& settings) = 0;
};

class PdfLabel {
public:
    virtual ~PdfLabel() = default;
    virtual void setCaption(const std::string& caption) = 0;
};

// A 32-bit bitmap: width x height pixels of 4 bytes (blue, green, red, alpha
// in memory, premultiplied), top row first, bytesPerLine bytes a row.
struct PdfBitmap {
    std::uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
};

// One owner per MuPDF handle: each releases its handle once, in its reset or
// its destructor, and forgets it at once.
class FzContextOwner {
public:
    FzContextOwner() = default;
    ~FzContextOwner() { reset(); }
    FzContextOwner(const FzContextOwner&) = delete;
    FzContextOwner& operator=(const FzContextOwner&) = delete;
    fz_context* get() const { return ctx_; }
    explicit operator bool() const { return ctx_ != nullptr; }
    void reset(fz_context* ctx = nullptr) noexcept;  // errors while releasing are ignored

private:
    fz_context* ctx_ = nullptr;
};

class FzDocumentOwner {
public:
    FzDocumentOwner() = default;
    ~FzDocumentOwner();
    FzDocumentOwner(const FzDocumentOwner&) = delete;
    FzDocumentOwner& operator=(const FzDocumentOwner&) = delete;
    fz_document* get() const { return doc_; }
    explicit operator bool() const { return doc_ != nullptr; }
    void adopt(fz_context* ctx, fz_document* doc);
    // Releases the document; a library error is thrown after it is forgotten.
    void reset();

private:
    fz_context* ctx_ = nullptr;
    fz_document* doc_ = nullptr;
};

class FzPageOwner {
public:
    FzPageOwner() = default;
    ~FzPageOwner() { reset(); }
    FzPageOwner(const FzPageOwner&) = delete;
    FzPageOwner& operator=(const FzPageOwner&) = delete;
    fz_page* get() const { return page_; }
    fz_separations* separations() const { return seps_; }
    explicit operator bool() const { return page_ != nullptr; }
    void adopt(fz_context* ctx, fz_page* page, fz_separations* separations);
    void reset() noexcept;  // releases page and separations; errors are ignored

private:
    fz_context* ctx_ = nullptr;
    fz_page* page_ = nullptr;
    fz_separations* seps_ = nullptr;  // what MuPDF reported for this page
};

struct SurfaceSize {
    int width = 0;   // W: the bitmap, without the surface's border
    int height = 0;  // H
};

class TPDFDoc {
public:
    TPDFDoc();  // Create
    virtual ~TPDFDoc();
    TPDFDoc(const TPDFDoc&) = delete;
    TPDFDoc& operator=(const TPDFDoc&) = delete;

    // Opens the PDF file, through one descriptor opened and checked as every
    // file the program reads (openFileForReading: a regular file, 2 GiB at
    // most), which MuPDF then reads from. Throws std::runtime_error: the file
    // is missing or refused, no context could be made, or the library gives no
    // document.
    void OpenFile(const std::string& FileName);
    // Opens a PDF held in memory; the document keeps Bytes until it is closed
    // (MuPDF reads them where they lie). Name stands for the file name in the
    // status text. Throws std::runtime_error as OpenFile does.
    void OpenMemory(std::shared_ptr<const std::string> Bytes, const std::string& Name);
    // The holder's outer size, used for the scroll bars' maxima.
    void SetViewSize(int Width, int Height);
    // Loads page Index (zero-based) in place of the loaded one; returns the new
    // page index, -1 when no page could be loaded. A library error while
    // loading is thrown after the previous page was released.
    int LoadPage(int Index);
    // Sizes the surface to the zoomed page (plus its 2-pixel border), redraws
    // it and sets up both bars. Throws SurfaceTooLargeError, before changing
    // anything, when the page passes the preview's bound.
    void SizeSurface(PdfSurface* Surface, double Zoom, PdfScrollBar* HorzBar, PdfScrollBar* VertBar);
    // Centres the surface in the holder, or puts it at 0 on a side where it
    // does not fit.
    void CenterSurface(PdfSurface* Surface, const PdfHolder* Holder);
    // File name, and on a second line "page/count" when a page is loaded.
    void ShowStatus(PdfLabel* Label);
    std::string StatusText();
    // Throws "PDF document is not initialized" without a document.
    int PageCount();
    // Renders the loaded page stretched over the whole bitmap, painting over
    // what it holds. Throws on a library error, after releasing what it made.
    void DrawPage(const PdfBitmap& Bitmap);
    // Renders the part of the loaded page that starts at (Left, Top) of the
    // page stretched over Page pixels, as DrawPage would draw it into a
    // bitmap of that size, into Bitmap (the region's size), painting over what
    // it holds. The page is recorded once into a display list that every
    // region replays, skipping what lies outside. Throws SurfaceTooLargeError
    // when Page passes the preview's bound or Bitmap the whole-bitmap bounds.
    void DrawRegion(const PdfBitmap& Bitmap, SurfaceSize Page, int Left, int Top);
    // The zoom factor that fits page PageIndex into the given area.
    double FitZoom(int AvailWidth, int AvailHeight, int PageIndex);
    // Releases page, document and context, in that order, then the bytes of a
    // document opened from memory or the file of one opened from a file.
    void CloseDocument();

    // The bitmap size SizeSurface gives the loaded page at Zoom; nothing
    // loaded gives 0 x 0.
    SurfaceSize surfaceSize(double Zoom);
    static bool surfaceSizeAllowed(SurfaceSize size);  // a whole bitmap of this size
    static bool previewSizeAllowed(SurfaceSize size);  // a tiled preview of this size

    int pageIndex() const { return FPageIndex; }
    const std::string& fileName() const { return FFileName; }
    bool hasDocument() const { return static_cast<bool>(FDocument); }
    bool hasContext() const { return static_cast<bool>(FContext); }
    bool hasPage() const { return static_cast<bool>(FPage); }
    // The loaded page's text in reading order, lines ended by LF (UTF-8);
    // empty without a page or when the library cannot read it.
    std::string PageText();
    int viewWidth() const { return FViewWidth; }
    int viewHeight() const { return FViewHeight; }

private:
    // Makes the context, then the document from what open gives (a document,
    // or null after setting the library's message); checks for a password.
    template <class Open>
    void OpenWith(Open&& open);
    void DropPage();
    fz_display_list* PageList();  // the loaded page's display list, made on first use
    void DropDocument();
    void DropContext();

    std::string FFileName;
    // Declared in this order, so that even the destructor releases page,
    // document and context in that order, and the bytes a document opened from
    // memory (or the file a document opened from a file reads) after all of them.
    std::shared_ptr<const std::string> FBytes;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> FFile{nullptr, std::fclose};
    FzContextOwner FContext;
    FzDocumentOwner FDocument;
    FzPageOwner FPage;
    fz_display_list* FList = nullptr;  // of FPage; released with it
    std::int32_t FPageIndex = -1;
    std::int32_t FViewWidth = 0;
    std::int32_t FViewHeight = 0;
};

} // namespace kivora
