#include "pdf/PDFDoc.h"

#include "base/Files.h"

#include <mupdf/fitz.h>

#include "pdf/FzCall.h"
#include "pdf/FzLocks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

namespace kivora {

const char* const LibraryVersion = FZ_VERSION;

namespace {


void ignoreWarning(void*, const char*) {}

// NewContext: a context of the installed library's version with every
// document handler registered; null when none can be made.
fz_context* NewContext() {
    // With the program's shared locks: a comparison's context may work on another thread meanwhile.
    fz_context* ctx = fz_new_context_imp(nullptr, sharedFzLocks(), FZ_STORE_UNLIMITED, LibraryVersion);
    if (!ctx) return nullptr;
    fz_set_warning_callback(ctx, ignoreWarning, nullptr);
    std::string error;
    if (!fzCall(ctx, error, [&] { fz_register_document_handlers(ctx); })) {
        fz_drop_context(ctx);
        return nullptr;
    }
    return ctx;
}

fz_rect boundPage(fz_context* ctx, fz_page* page) {
    fz_rect r = fz_empty_rect;
    std::string error;
    if (!fzCall(ctx, error, [&] { r = fz_bound_page(ctx, page); }))
        throw std::runtime_error("Unable to measure the page: " + error);
    return r;
}

// A zoomed side in whole pixels, halves to even; values beyond any bitmap
// become a number that fails the bounds.
int wholePixels(float scaledSide, double zoom) {
    const double v = std::nearbyint(static_cast<double>(scaledSide) * zoom);
    if (!(v > 0)) return 0;  // also NaN
    if (v > static_cast<double>(std::numeric_limits<int>::max() / 4)) return std::numeric_limits<int>::max() / 4;
    return static_cast<int>(v);
}

// The matrix that stretches the page over a width x height bitmap, separately
// in x and y (4/3 for a page without size).
fz_matrix pageMatrix(const fz_rect& bounds, int width, int height) {
    const float pw = bounds.x1 - bounds.x0;
    const float ph = bounds.y1 - bounds.y0;
    return pw > 0 && ph > 0 ? fz_make_matrix(static_cast<float>(width) / pw, 0, 0, static_cast<float>(height) / ph, 0, 0)
                            : fz_make_matrix(4.0f / 3.0f, 0, 0, 4.0f / 3.0f, 0, 0);
}

// Draws into the bitmap's own memory, which MuPDF sees as a pixmap over `box`
// in device space: `run` plays the page into a draw device with `ctm`.
template <class Run>
void drawIntoBitmap(fz_context* ctx, const PdfBitmap& bitmap, fz_irect box, fz_separations* seps,
                    const fz_matrix& ctm, Run&& run) {
    std::string error;
    fz_pixmap* pix = nullptr;
    if (!fzCall(ctx, error, [&] {
            pix = fz_new_pixmap_with_bbox_and_data(ctx, fz_device_bgr(ctx), box, seps, 1, bitmap.bits);
        }))
        throw std::runtime_error("Unable to render the page: " + error);
    fz_device* dev = nullptr;
    bool ok = true;
    // MuPDF writes 4 bytes a pixel into the bitmap's own memory: anything else
    // (spot colour planes) would write past it.
    if (fz_pixmap_components(ctx, pix) != 4 || fz_pixmap_stride(ctx, pix) != bitmap.bytesPerLine) {
        ok = false;
        error = "the page needs more than 4 colour components";
    }
    if (ok) ok = fzCall(ctx, error, [&] { dev = fz_new_draw_device(ctx, ctm, pix); });
    if (ok) ok = fzCall(ctx, error, [&] { run(dev); });
    if (ok) ok = fzCall(ctx, error, [&] { fz_close_device(ctx, dev); });
    std::string ignored;
    if (dev) fzCall(ctx, ignored, [&] { fz_drop_device(ctx, dev); });
    fzCall(ctx, ignored, [&] { fz_drop_pixmap(ctx, pix); });
    if (!ok) throw std::runtime_error("Unable to render the page: " + error);
    // A QImage-like bitmap keeps its top row first, as MuPDF writes it: no flip.
}

} // namespace

// ---- handle owners ----

void FzContextOwner::reset(fz_context* ctx) noexcept {
    if (ctx_ && ctx_ != ctx) {
        fz_context* old = ctx_;
        ctx_ = nullptr;
        fz_drop_context(old);  // also drops the document handler registry
    }
    ctx_ = ctx;
}

FzDocumentOwner::~FzDocumentOwner() {
    try {
        reset();
    } catch (...) {
    }
}

void FzDocumentOwner::adopt(fz_context* ctx, fz_document* doc) {
    reset();
    ctx_ = ctx;
    doc_ = doc;
}

void FzDocumentOwner::reset() {
    if (!doc_) return;
    fz_context* ctx = ctx_;
    fz_document* doc = doc_;
    doc_ = nullptr;
    ctx_ = nullptr;
    std::string error;
    if (!fzCall(ctx, error, [&] { fz_drop_document(ctx, doc); }))
        throw std::runtime_error("Unable to close the pdf document: " + error);
}

void FzPageOwner::adopt(fz_context* ctx, fz_page* page, fz_separations* separations) {
    reset();
    ctx_ = ctx;
    page_ = page;
    seps_ = separations;
}

void FzPageOwner::reset() noexcept {
    fz_context* ctx = ctx_;
    fz_page* page = page_;
    fz_separations* seps = seps_;
    page_ = nullptr;
    seps_ = nullptr;
    ctx_ = nullptr;
    if (!ctx) return;
    std::string error;
    if (seps) fzCall(ctx, error, [&] { fz_drop_separations(ctx, seps); });
    if (page) fzCall(ctx, error, [&] { fz_drop_page(ctx, page); });
}

// ---- TPDFDoc ----

TPDFDoc::TPDFDoc() = default;

TPDFDoc::~TPDFDoc() {
    try {
        CloseDocument();
    } catch (...) {
        // The owners release whatever is left.
    }
}

template <class Open>
void TPDFDoc::OpenWith(Open&& open) {
    FContext.reset(NewContext());
    if (!FContext)
        throw std::runtime_error(std::string("Unable to create context. Maybe version is wrong. Expected version is \"") +
                                 LibraryVersion + "\"");
    fz_context* ctx = FContext.get();
    fz_document* doc = nullptr;
    std::string error;
    const bool opened = open(ctx, doc, error);
    if (!opened || !doc) throw std::runtime_error("Unable to open pdf document");
    FDocument.adopt(ctx, doc);

    // MuPDF has already tried the empty password; a document that still wants
    // one cannot be shown.
    int locked = 0;
    if (!fzCall(ctx, error, [&] { locked = fz_needs_password(ctx, doc); }) || locked) {
        DropDocument();
        throw std::runtime_error(locked ? "Unable to open pdf document: it is protected by a password"
                                        : "Unable to open pdf document");
    }
}

void TPDFDoc::OpenFile(const std::string& FileName) {
    FFileName = FileName;
    CloseDocument();
    std::error_code ec;
    if (!std::filesystem::exists(FileName, ec))
        throw std::runtime_error("File \"" + FileName + "\" does not exists");
    FileDescriptor fd = openFileForReading(FileName);
    std::FILE* file = ::fdopen(fd.get(), "rb");
    if (!file) throw std::runtime_error("Unable to open pdf document");
    fd.release();
    FFile.reset(file);
    try {
        OpenWith([&](fz_context* ctx, fz_document*& doc, std::string& error) {
            // As in OpenMemory: the document keeps its own hold on the stream.
            fz_stream* stream = nullptr;
            if (!fzCall(ctx, error, [&] { stream = fz_open_file_ptr_no_close(ctx, FFile.get()); })) return false;
            const bool opened =
                fzCall(ctx, error, [&] { doc = fz_open_document_with_stream(ctx, "application/pdf", stream); });
            std::string ignored;
            fzCall(ctx, ignored, [&] { fz_drop_stream(ctx, stream); });
            return opened;
        });
    } catch (...) {
        // No document was kept, so nothing reads the file any more.
        FFile.reset();
        throw;
    }
}

void TPDFDoc::OpenMemory(std::shared_ptr<const std::string> Bytes, const std::string& Name) {
    FFileName = Name;
    CloseDocument();
    if (!Bytes) throw std::runtime_error("Unable to open pdf document");
    FBytes = std::move(Bytes);
    OpenWith([&](fz_context* ctx, fz_document*& doc, std::string& error) {
        // The stream reads FBytes in place; the document keeps its own hold on
        // the stream, so ours is dropped whatever happened.
        fz_stream* stream = nullptr;
        const auto* data = reinterpret_cast<const unsigned char*>(FBytes->data());
        const std::size_t size = FBytes->size();
        if (!fzCall(ctx, error, [&] { stream = fz_open_memory(ctx, data, size); })) return false;
        const bool opened =
            fzCall(ctx, error, [&] { doc = fz_open_document_with_stream(ctx, "application/pdf", stream); });
        std::string ignored;
        fzCall(ctx, ignored, [&] { fz_drop_stream(ctx, stream); });
        return opened;
    });
}

void TPDFDoc::SetViewSize(int Width, int Height) {
    FViewWidth = Width;
    FViewHeight = Height;
}

void TPDFDoc::CloseDocument() {
    DropPage();
    DropDocument();
    DropContext();
    FBytes.reset();
    FFile.reset();
}

void TPDFDoc::DropPage() {
    FPageIndex = -1;
    if (FList) {
        fz_context* ctx = FContext.get();
        fz_display_list* list = FList;
        FList = nullptr;
        std::string ignored;
        fzCall(ctx, ignored, [&] { fz_drop_display_list(ctx, list); });
    }
    FPage.reset();
}

fz_display_list* TPDFDoc::PageList() {
    if (FList) return FList;
    fz_context* ctx = FContext.get();
    fz_page* page = FPage.get();
    fz_display_list* list = nullptr;
    fz_device* dev = nullptr;
    std::string error;
    // The whole page as fz_run_page draws it: contents, annotations, widgets.
    bool ok = fzCall(ctx, error, [&] { list = fz_new_display_list(ctx, fz_bound_page(ctx, page)); });
    if (ok) ok = fzCall(ctx, error, [&] { dev = fz_new_list_device(ctx, list); });
    if (ok) ok = fzCall(ctx, error, [&] { fz_run_page(ctx, page, dev, fz_identity, nullptr); });
    if (ok) ok = fzCall(ctx, error, [&] { fz_close_device(ctx, dev); });
    std::string ignored;
    if (dev) fzCall(ctx, ignored, [&] { fz_drop_device(ctx, dev); });
    if (!ok) {
        if (list) fzCall(ctx, ignored, [&] { fz_drop_display_list(ctx, list); });
        throw std::runtime_error("Unable to render the page: " + error);
    }
    FList = list;
    return FList;
}

void TPDFDoc::DropDocument() { FDocument.reset(); }

void TPDFDoc::DropContext() { FContext.reset(); }

int TPDFDoc::PageCount() {
    if (!FDocument) throw std::runtime_error("PDF document is not initialized");
    fz_context* ctx = FContext.get();
    fz_document* doc = FDocument.get();
    int count = 0;
    std::string error;
    if (!fzCall(ctx, error, [&] { count = fz_count_pages(ctx, doc); }))
        throw std::runtime_error("Unable to count the pages of the pdf document: " + error);
    return std::max(count, 0);
}

int TPDFDoc::LoadPage(int Index) {
    if (!FDocument) {
        FPageIndex = -1;
        return -1;
    }
    DropPage();
    if (Index >= 0 && Index < PageCount()) {
        fz_context* ctx = FContext.get();
        fz_document* doc = FDocument.get();
        fz_page* page = nullptr;
        std::string error;
        if (!fzCall(ctx, error, [&] { page = fz_load_page(ctx, doc, Index); }) || !page)
            throw std::runtime_error("Unable to load page " + std::to_string(Index + 1) + ": " + error);
        fz_separations* seps = nullptr;
        if (!fzCall(ctx, error, [&] { seps = fz_page_separations(ctx, page); })) seps = nullptr;
        FPage.adopt(ctx, page, seps);
        FPageIndex = Index;
    }
    return FPageIndex;
}

SurfaceSize TPDFDoc::surfaceSize(double Zoom) {
    if (!(FPageIndex > -1 && FDocument && FPage)) return {};
    const fz_rect bounds = boundPage(FContext.get(), FPage.get());
    // The 96/72 scale is applied twice: once by this matrix and once below.
    const fz_rect r = fz_transform_rect(bounds, fz_make_matrix(4.0f / 3.0f, 0, 0, 4.0f / 3.0f, 0, 0));
    const float w = (r.x1 - r.x0) * 96.0f / 72.0f;
    const float h = (r.y1 - r.y0) * 96.0f / 72.0f;
    return {wholePixels(w, Zoom), wholePixels(h, Zoom)};
}

bool TPDFDoc::surfaceSizeAllowed(SurfaceSize size) {
    return size.width >= 0 && size.height >= 0 && size.width <= kMaxSurfaceSide && size.height <= kMaxSurfaceSide &&
           static_cast<std::int64_t>(size.width) * size.height <= kMaxSurfacePixels;
}

bool TPDFDoc::previewSizeAllowed(SurfaceSize size) {
    return size.width >= 0 && size.height >= 0 && size.width <= kMaxSurfaceSide && size.height <= kMaxSurfaceSide;
}

void TPDFDoc::SizeSurface(PdfSurface* Surface, double Zoom, PdfScrollBar* HorzBar, PdfScrollBar* VertBar) {
    if (!(FPageIndex > -1 && FDocument && FPage)) return;
    const SurfaceSize size = surfaceSize(Zoom);
    if (!previewSizeAllowed(size)) throw SurfaceTooLargeError();
    const int W = size.width;
    const int H = size.height;
    if (Surface) {
        Surface->setOuterSize(W + 2, H + 2);
        try {
            Surface->redrawBitmap();
        } catch (...) {
        }
    }
    if (HorzBar) HorzBar->setup({1, 1, W - FViewWidth > 0 ? W - FViewWidth : 100, 1, W / 4, 1});
    if (VertBar) VertBar->setup({1, 0, H - FViewHeight > 0 ? H - FViewHeight : 100, 1, H / 4, 1});
}

void TPDFDoc::CenterSurface(PdfSurface* Surface, const PdfHolder* Holder) {
    if (!Holder || !Surface) return;
    const int cw = Holder->clientWidth();
    const int ch = Holder->clientHeight();
    const int left = cw > Surface->outerWidth() ? (cw - Surface->outerWidth()) / 2 : 0;
    const int top = ch > Surface->outerHeight() ? (ch - Surface->outerHeight()) / 2 : 0;
    Surface->setOuterPos(left, top);
}

std::string TPDFDoc::PageText() {
    if (!FContext || !FPage) return std::string();
    fz_context* ctx = FContext.get();
    fz_page* page = FPage.get();
    fz_stext_page* volatile stext = nullptr;
    fz_buffer* volatile buffer = nullptr;
    std::string error;
    const bool read = fzCall(ctx, error, [&] {
        stext = fz_new_stext_page_from_page(ctx, page, nullptr);
        buffer = fz_new_buffer_from_stext_page(ctx, stext);
    });
    std::string text;
    if (read && buffer) {
        unsigned char* data = nullptr;
        const std::size_t length = fz_buffer_storage(ctx, buffer, &data);
        if (data) text.assign(reinterpret_cast<const char*>(data), length);
    }
    fz_drop_buffer(ctx, buffer);
    fz_drop_stext_page(ctx, stext);
    return text;
}

std::string TPDFDoc::StatusText() {
    std::string text = FFileName;
    if (FPageIndex != -1) {
        if (!text.empty()) text += "\r\n";
        char position[32];
        std::snprintf(position, sizeof position, "%d/%d", FPageIndex + 1, PageCount());
        text += position;
    }
    return text;
}

void TPDFDoc::ShowStatus(PdfLabel* Label) {
    if (!Label) return;
    Label->setCaption(StatusText());
}

void TPDFDoc::DrawPage(const PdfBitmap& Bitmap) {
    if (!(FContext && FDocument && FPage)) return;
    if (!(FPageIndex >= 0 && FPageIndex < PageCount())) return;
    const int W = Bitmap.width;
    const int H = Bitmap.height;
    if (!Bitmap.bits || W <= 0 || H <= 0) return;
    if (!surfaceSizeAllowed({W, H})) throw SurfaceTooLargeError();
    if (Bitmap.bytesPerLine != W * 4) throw std::runtime_error("Unable to render the page: unexpected bitmap layout");

    fz_context* ctx = FContext.get();
    fz_page* page = FPage.get();
    fz_separations* seps = FPage.separations();
    const fz_rect bounds = boundPage(ctx, page);
    // The page is stretched over the whole bitmap, separately in x and y.
    drawIntoBitmap(ctx, Bitmap, fz_make_irect(0, 0, W, H), seps, pageMatrix(bounds, W, H),
                   [&](fz_device* dev) { fz_run_page(ctx, page, dev, fz_identity, nullptr); });
}

void TPDFDoc::DrawRegion(const PdfBitmap& Bitmap, SurfaceSize Page, int Left, int Top) {
    if (!(FContext && FDocument && FPage)) return;
    if (!(FPageIndex >= 0 && FPageIndex < PageCount())) return;
    const int w = Bitmap.width;
    const int h = Bitmap.height;
    if (!Bitmap.bits || w <= 0 || h <= 0 || Page.width <= 0 || Page.height <= 0) return;
    if (!previewSizeAllowed(Page) || !surfaceSizeAllowed({w, h})) throw SurfaceTooLargeError();
    if (Bitmap.bytesPerLine != w * 4) throw std::runtime_error("Unable to render the page: unexpected bitmap layout");
    if (Left < 0 || Top < 0 || Left > Page.width - w || Top > Page.height - h)
        throw std::runtime_error("Unable to render the page: the region lies outside it");

    fz_context* ctx = FContext.get();
    fz_page* page = FPage.get();
    fz_separations* seps = FPage.separations();
    fz_display_list* list = PageList();
    const fz_rect bounds = boundPage(ctx, page);
    // The same matrix as DrawPage's for a Page-sized bitmap; the pixmap's
    // origin at (Left, Top) picks the region. Paths and text come out pixel
    // for pixel as in the whole page; a raster image may differ slightly,
    // since MuPDF decodes and resamples only the part of it that a region
    // needs (and keeps that part in its store for the next region).
    // A corpus invoice's logo at 55 % stays visibly the same.
    const fz_matrix ctm = pageMatrix(bounds, Page.width, Page.height);
    // What the list replays is culled against the region in page space,
    // one pixel wider on each side for anti-aliased edges.
    const fz_rect area = fz_transform_rect(fz_make_rect(static_cast<float>(Left - 1), static_cast<float>(Top - 1),
                                                        static_cast<float>(Left + w + 1), static_cast<float>(Top + h + 1)),
                                           fz_invert_matrix(ctm));
    drawIntoBitmap(ctx, Bitmap, fz_make_irect(Left, Top, Left + w, Top + h), seps, ctm,
                   [&](fz_device* dev) { fz_run_display_list(ctx, list, dev, fz_identity, area, nullptr); });
}

double TPDFDoc::FitZoom(int AvailWidth, int AvailHeight, int PageIndex) {
    float zx = 100;
    float zy = 100;
    if (FContext && FDocument && PageIndex >= 0 && PageIndex < PageCount()) {
        fz_context* ctx = FContext.get();
        fz_document* doc = FDocument.get();
        fz_page* page = nullptr;
        std::string error;
        if (!fzCall(ctx, error, [&] { page = fz_load_page(ctx, doc, PageIndex); }) || !page)
            throw std::runtime_error("Unable to load page " + std::to_string(PageIndex + 1) + ": " + error);
        fz_rect r = fz_empty_rect;
        const bool measured = fzCall(ctx, error, [&] { r = fz_bound_page(ctx, page); });
        std::string ignored;
        fzCall(ctx, ignored, [&] { fz_drop_page(ctx, page); });
        if (!measured) throw std::runtime_error("Unable to measure the page: " + error);
        const float width = r.x1 - r.x0;
        const float height = r.y1 - r.y0;
        zx = width > 0 ? static_cast<float>(AvailWidth) / width * 72.0f : 72.0f;
        zy = height > 0 ? static_cast<float>(AvailHeight) / height * 72.0f : 72.0f;
    }
    const double result = static_cast<double>(std::min(zx, zy)) / 100.0;
    return result < 0 ? 1.0 : result;
}

} // namespace kivora
