/*
 * Exercises TPDFDoc from opening to closing, with PDFs generated for each case and small fakes in
 * place of the preview's controls. A test opens a document from a file or from memory, loads a
 * page, and then sizes a surface or draws into a pixel buffer it owns. The fakes record what they
 * are told, so the tests can check the numbers passed on and also that a refused call passed on
 * nothing. Errors are checked together with the state they leave behind, since an instance has to
 * stay usable after them.
 */
#include "pdf/PDFDoc.h"

#include "../TestFiles.h"
#include "MakePdf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace kivora;
namespace fs = std::filesystem;

namespace {

// Plain stand-ins for the preview's controls.
struct FakeSurface : PdfSurface {
    // The odd starting values let a test see that nothing was set: a position still at -7 or a
    // size still at 10 means the setter was not called.
    int w = 10, h = 10, left = -7, top = -7, redraws = 0;
    int outerWidth() const override { return w; }
    int outerHeight() const override { return h; }
    void setOuterSize(int width, int height) override { w = width, h = height; }
    void setOuterPos(int l, int t) override { left = l, top = t; }
    void redrawBitmap() override { ++redraws; }
};
struct FakeBar : PdfScrollBar {
    // Keeps every call, so that back() is the latest setup and an empty list proves the bar was
    // left alone.
    std::vector<ScrollBarSetup> setups;
    void setup(const ScrollBarSetup& s) override { setups.push_back(s); }
};
struct FakeHolder : PdfHolder {
    int cw = 0, ch = 0;
    int clientWidth() const override { return cw; }
    int clientHeight() const override { return ch; }
};
struct FakeLabel : PdfLabel {
    std::string caption = "unset";
    void setCaption(const std::string& c) override { caption = c; }
};

class PDFDocTest : public kivora::testing::TempFolderTest {
protected:
    PDFDocTest() : TempFolderTest("pdfdoc") {}
    // Turns the outcome of f into text, so one comparison checks both that it threw and what it
    // said. A call that succeeds gives "(no error)", which matches none of the expected messages.
    static std::string errorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "(no error)";
    }
};

TEST_F(PDFDocTest, OpenFileErrors) {
    TPDFDoc doc;
    const std::string missing = (dir_ / "missing.pdf").string();
    // The message is compared letter for letter, so a change to its wording has to be made here
    // too.
    EXPECT_EQ(errorOf([&] { doc.OpenFile(missing); }), "File \"" + missing + "\" does not exists");
    EXPECT_FALSE(doc.hasContext());
    // The name is kept although opening failed, which is what lets ShowStatus name the file below.
    EXPECT_EQ(doc.fileName(), missing);
    EXPECT_EQ(errorOf([&] { doc.PageCount(); }), "PDF document is not initialized");

    TPDFDoc notPdf;
    EXPECT_EQ(errorOf([&] { notPdf.OpenFile(write("x.PDF", "this is no PDF at all\n")); }), "Unable to open pdf document");
    EXPECT_FALSE(notPdf.hasDocument());
    EXPECT_EQ(errorOf([&] { notPdf.PageCount(); }), "PDF document is not initialized");
    // A broken instance does nothing but show its file name.
    EXPECT_EQ(notPdf.LoadPage(0), -1);
    EXPECT_EQ(notPdf.FitZoom(500, 700, 0), 1.0);
    FakeLabel label;
    notPdf.ShowStatus(&label);
    EXPECT_EQ(label.caption, (dir_ / "x.PDF").string());

    TPDFDoc never;
    EXPECT_EQ(errorOf([&] { never.PageCount(); }), "PDF document is not initialized");

    TPDFDoc locked;
    // Only part of the message is looked for. If the document did open, "(no error)" would not
    // contain it and the check would fail as well.
    EXPECT_NE(errorOf([&] { locked.OpenFile(KIVORA_FIXTURES "/encrypted-user-password.pdf"); })
                  .find("Unable to open pdf document"),
              std::string::npos);
    EXPECT_FALSE(locked.hasDocument());
}

TEST_F(PDFDocTest, OpenMemoryReadsTheBytesItKeeps) {
    const std::string five = testpdf::makePdf(5, 612, 792);
    auto bytes = std::make_shared<const std::string>(five);
    // A weak pointer sees how long the bytes live without keeping them alive itself.
    const std::weak_ptr<const std::string> watch = bytes;
    {
        TPDFDoc doc;
        // Moved and not copied: a reference left behind in the test would make the count 2 and
        // hide whether the document lets go of the bytes.
        doc.OpenMemory(std::move(bytes), "/tmp/12Temp.PDF");
        // The document holds the only reference now, and MuPDF reads it on demand.
        EXPECT_EQ(watch.use_count(), 1);
        EXPECT_EQ(doc.PageCount(), 5);
        EXPECT_EQ(doc.LoadPage(4), 4);
        // Page numbers are shown from 1, so index 4 of five pages reads 5/5.
        EXPECT_EQ(doc.StatusText(), "/tmp/12Temp.PDF\r\n5/5");
        // As from the file with the same bytes.
        TPDFDoc fromFile;
        fromFile.OpenFile(write("five.pdf", five));
        fromFile.LoadPage(4);
        EXPECT_EQ(doc.surfaceSize(0.55).width, fromFile.surfaceSize(0.55).width);
        // Checked while doc is still in scope, so it is the close and not the destructor that has
        // to release the bytes.
        doc.CloseDocument();
        EXPECT_TRUE(watch.expired());
    }

    TPDFDoc bad;
    EXPECT_EQ(errorOf([&] { bad.OpenMemory(std::make_shared<const std::string>("this is no PDF at all\n"), "x"); }),
              "Unable to open pdf document");
    EXPECT_FALSE(bad.hasDocument());
    // A null pointer and an empty string give the same error as bytes that are no PDF, so callers
    // need no check of their own.
    EXPECT_EQ(errorOf([&] { bad.OpenMemory(nullptr, "x"); }), "Unable to open pdf document");
    EXPECT_EQ(errorOf([&] { bad.OpenMemory(std::make_shared<const std::string>(), "x"); }), "Unable to open pdf document");
    TPDFDoc locked;
    EXPECT_NE(errorOf([&] {
                  locked.OpenMemory(std::make_shared<const std::string>(read(KIVORA_FIXTURES "/encrypted-user-password.pdf")),
                                    "x");
              }).find("Unable to open pdf document"),
              std::string::npos);
    EXPECT_FALSE(locked.hasDocument());
}

TEST_F(PDFDocTest, LoadPageOutsideTheDocumentReleasesThePage) {
    TPDFDoc doc;
    doc.OpenFile(write("five.pdf", testpdf::makePdf(5)));
    EXPECT_EQ(doc.pageIndex(), -1);
    EXPECT_EQ(doc.PageCount(), 5);
    EXPECT_EQ(doc.LoadPage(4), 4);
    EXPECT_TRUE(doc.hasPage());
    // Index 5 is one past the last page. The failed load must also drop page 4, so a caller cannot
    // go on drawing a page it no longer asked for.
    EXPECT_EQ(doc.LoadPage(5), -1);
    EXPECT_FALSE(doc.hasPage());
    EXPECT_EQ(doc.LoadPage(2), 2);
    EXPECT_EQ(doc.LoadPage(-1), -1);
    EXPECT_FALSE(doc.hasPage());
    EXPECT_EQ(doc.pageIndex(), -1);
}

TEST_F(PDFDocTest, ShowStatus) {
    TPDFDoc doc;
    const std::string path = write("five.pdf", testpdf::makePdf(5));
    doc.OpenFile(path);
    FakeLabel label;
    doc.ShowStatus(&label);
    EXPECT_EQ(label.caption, path);
    doc.LoadPage(2);
    doc.ShowStatus(&label);
    // The second line appears only once a page is loaded; before that the caption is the path
    // alone.
    EXPECT_EQ(label.caption, path + "\r\n3/5");
    doc.ShowStatus(nullptr);  // no label: nothing happens
}

TEST_F(PDFDocTest, SizeSurfaceAppliesTheScaleTwiceAndSetsTheBars) {
    TPDFDoc doc;
    doc.OpenFile(write("letter.pdf", testpdf::makePdf(1, 612, 792)));
    FakeSurface surface;
    FakeBar h, v;
    doc.SizeSurface(&surface, 1.0, &h, &v);  // no page loaded: nothing
    EXPECT_EQ(surface.redraws, 0);
    EXPECT_TRUE(h.setups.empty());

    doc.LoadPage(0);
    // Has to come before SizeSurface, because the scroll ranges are the page's pixels less the
    // view's.
    doc.SetViewSize(500, 700);
    doc.SizeSurface(&surface, 1.0, &h, &v);
    // 612 pt become 1088 pixels at scale 1.0 (612 x 16 / 9) and 792 pt become 1408. The surface is
    // 2 larger each way for its border, while the scroll bars below work with the size without it.
    EXPECT_EQ(surface.w, 1090);
    EXPECT_EQ(surface.h, 1410);
    EXPECT_EQ(surface.redraws, 1);
    // The third value is the maximum, 1088 - 500 = 588, and the fifth a quarter of the page's
    // width, 1088 / 4 = 272. At 0.55 the width is 598 and the quarter 149.5 is cut to 149.
    EXPECT_EQ(h.setups.back(), (ScrollBarSetup{1, 1, 1088 - 500, 1, 272, 1}));
    EXPECT_EQ(v.setups.back(), (ScrollBarSetup{1, 0, 1408 - 700, 1, 352, 1}));

    doc.SizeSurface(&surface, 0.55, &h, &v);
    EXPECT_EQ(surface.w, 600);  // 598.4 and 774.4 round down
    EXPECT_EQ(surface.h, 776);
    EXPECT_EQ(h.setups.back(), (ScrollBarSetup{1, 1, 98, 1, 149, 1}));
    EXPECT_EQ(v.setups.back(), (ScrollBarSetup{1, 0, 74, 1, 193, 1}));

    // A page smaller than the view: both maxima 100.
    doc.SizeSurface(&surface, 0.1, &h, &v);
    EXPECT_EQ(h.setups.back().maximum, 100);
    EXPECT_EQ(v.setups.back().maximum, 100);
}

TEST_F(PDFDocTest, SizeSurfaceRoundsHalvesToEven) {
    // 9 pt wide: 16 pixels at 1.0; at 0.15625 that is 2.5 (-> 2) and at
    // 0.21875 it is 3.5 (-> 4).
    TPDFDoc doc;
    doc.OpenFile(write("narrow.pdf", testpdf::makePdf(1, 9, 9)));
    doc.LoadPage(0);
    // Both scales are exact in binary, so the products are true halves. It takes the pair to prove
    // the rule: rounding halves up would give 3 for the first, cutting them off 3 for the second.
    EXPECT_EQ(doc.surfaceSize(0.15625).width, 2);
    EXPECT_EQ(doc.surfaceSize(0.21875).width, 4);
}

TEST_F(PDFDocTest, FitZoom) {
    TPDFDoc doc;
    doc.OpenFile(write("letter.pdf", testpdf::makePdf(2, 612, 792)));
    EXPECT_EQ(doc.FitZoom(500, 700, -1), 1.0);
    // The document has two pages, so index 2 is just past the end. Where no fit can be computed
    // the answer is the neutral scale 1.0, not an error.
    EXPECT_EQ(doc.FitZoom(500, 700, 2), 1.0);
    EXPECT_EQ(doc.FitZoom(-20, 700, 0), 1.0);  // a holder smaller than the margins
    const double fit = doc.FitZoom(500, 700, 0);
    EXPECT_NEAR(fit, 0.5882, 0.0001);
    EXPECT_FALSE(doc.hasPage());  // its page of its own was released
    doc.LoadPage(0);
    FakeSurface surface;
    FakeBar h, v;
    doc.SizeSurface(&surface, fit, &h, &v);
    // The fitted scale goes straight into SizeSurface: 1088 x 0.5882 is 640 and 1408 x 0.5882 is
    // 828, and the border adds 2 to each.
    EXPECT_EQ(surface.w, 642);
    EXPECT_EQ(surface.h, 830);
}

TEST_F(PDFDocTest, CenterSurface) {
    TPDFDoc doc;
    FakeSurface surface;
    surface.w = 600;
    surface.h = 776;
    FakeHolder holder;
    // Without a holder there is nothing to centre in, and the surface keeps its position. No
    // document is opened in this test, as centring uses only the two sizes.
    doc.CenterSurface(&surface, nullptr);
    EXPECT_EQ(surface.left, -7);
    holder.cw = 801;
    holder.ch = 900;
    doc.CenterSurface(&surface, &holder);
    // Half the free space, rounded down: (801 - 600) / 2 is 100 and (900 - 776) / 2 is 62.
    EXPECT_EQ(surface.left, 100);
    EXPECT_EQ(surface.top, 62);
    holder.cw = 500;
    holder.ch = 776;
    doc.CenterSurface(&surface, &holder);
    // The holder is now narrower than the surface, and (500 - 600) / 2 would be -50. The position
    // stops at 0, so the left edge of the page stays in reach.
    EXPECT_EQ(surface.left, 0);
    EXPECT_EQ(surface.top, 0);
}

TEST_F(PDFDocTest, DrawPageStretchesThePageTopRowFirst) {
    TPDFDoc doc;
    doc.OpenFile(write("band.pdf", testpdf::makePdf(1, 612, 792)));
    std::vector<std::uint8_t> pixels(200 * 100 * 4, 0xFF);  // white, as the surface fills it
    // The bitmap only points into the vector, so pixels must stay alive and must not be resized
    // while it is in use.
    const PdfBitmap bitmap{pixels.data(), 200, 100, 200 * 4};
    doc.DrawPage(bitmap);  // no page loaded: untouched
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t b) { return b == 0xFF; }));

    doc.LoadPage(0);
    doc.DrawPage(bitmap);
    // Points to the first of the four bytes of a pixel; row y starts at byte y x 800.
    auto pixel = [&](int x, int y) { return &pixels[(y * 200 + x) * 4]; };
    // The black band covers the upper quarter of the page, stretched to the
    // bitmap's 100 rows: rows 0-24 black, the rest white; alpha stays opaque.
    for (int x : {0, 100, 199}) {
        // The rows looked at keep away from the band's edge between rows 24 and 25, where
        // smoothing could give a grey.
        EXPECT_EQ(pixel(x, 2)[0], 0) << x;
        EXPECT_EQ(pixel(x, 22)[1], 0) << x;
        EXPECT_EQ(pixel(x, 90)[2], 0xFF) << x;
        EXPECT_EQ(pixel(x, 2)[3], 0xFF) << x;
    }
    EXPECT_EQ(pixel(100, 30)[0], 0xFF);

    std::vector<std::uint8_t> padded(200 * 100 * 4 + 400);
    // A stride of 804 is refused where 800 is expected. The buffer holds 100 rows of 804 bytes, so
    // the refusal is about the stride and not about a lack of room.
    EXPECT_THROW(doc.DrawPage({padded.data(), 200, 100, 200 * 4 + 4}), std::runtime_error);
}

TEST_F(PDFDocTest, DrawRegionGivesTheSamePixelsAsTheWholePage) {
    TPDFDoc doc;
    doc.OpenFile(write("invoice.pdf", testpdf::makePdf({{612, 792, testpdf::invoiceContent()}})));
    doc.LoadPage(0);
    // The whole page, at a scale that leaves text, lines and anti-aliased
    // edges at odd pixel positions.
    const SurfaceSize page{331, 429};
    std::vector<std::uint8_t> whole(static_cast<std::size_t>(page.width) * page.height * 4, 0xFF);
    doc.DrawPage({whole.data(), page.width, page.height, page.width * 4});
    // Without dark pixels in the reference the comparisons below would only match white with white
    // and prove nothing.
    ASSERT_TRUE(std::any_of(whole.begin(), whole.end(), [](std::uint8_t b) { return b < 0x80; }));

    struct Region {
        int left, top, width, height;
    };
    // Tiles of 64 at their grid places, cut ones at the edges, and regions at
    // odd places and sizes.
    std::vector<Region> regions{{0, 0, 64, 64}, {64, 128, 64, 64}, {320, 384, 11, 45}, {0, 0, 331, 429},
                                {17, 33, 100, 7}, {330, 428, 1, 1}, {101, 200, 230, 229}};
    for (const Region& r : regions) {
        SCOPED_TRACE(std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width) + "x" +
                     std::to_string(r.height));
        std::vector<std::uint8_t> part(static_cast<std::size_t>(r.width) * r.height * 4, 0xFF);
        // Takes the size of the whole page besides the region, as the scale follows from the page
        // and the region only selects a part of it.
        doc.DrawRegion({part.data(), r.width, r.height, r.width * 4}, page, r.left, r.top);
        int differing = 0;
        for (int y = 0; y < r.height; ++y) {
            // Finds the region's row in the whole page: for the region at 64,128 row 0 starts at
            // pixel 128 x 331 + 64 = 42432. Rows are compared one by one because the two buffers
            // have different row lengths.
            const std::uint8_t* expected = &whole[((r.top + y) * page.width + r.left) * 4];
            if (!std::equal(expected, expected + r.width * 4, &part[y * r.width * 4])) ++differing;
        }
        EXPECT_EQ(differing, 0) << "rows differing";
    }

    // Regions that leave the page are refused.
    std::vector<std::uint8_t> part(64 * 64 * 4, 0xFF);
    // 300 + 64 is 364, past the page's width of 331; the next call starts left of the page.
    EXPECT_THROW(doc.DrawRegion({part.data(), 64, 64, 256}, page, 300, 0), std::runtime_error);
    EXPECT_THROW(doc.DrawRegion({part.data(), 64, 64, 256}, page, -1, 0), std::runtime_error);
    // After another page was loaded, regions draw the new page.
    TPDFDoc two;
    two.OpenFile(write("two.pdf", testpdf::makePdf({{612, 792, ""}, {612, 792, testpdf::topBand(612, 792)}})));
    two.LoadPage(0);
    two.DrawRegion({part.data(), 64, 64, 256}, {200, 260}, 0, 0);
    // The first page is blank. The buffer was filled with white before the two refused calls, so
    // this also shows that they wrote nothing into it.
    EXPECT_TRUE(std::all_of(part.begin(), part.end(), [](std::uint8_t b) { return b == 0xFF; }));
    two.LoadPage(1);
    two.DrawRegion({part.data(), 64, 64, 256}, {200, 260}, 0, 0);
    // The band covers the upper 65 of 260 rows, so the region's corner has to be black. A picture
    // kept from the first page would leave it white.
    EXPECT_EQ(part[0], 0);
}

TEST_F(PDFDocTest, AbsurdPageSizesAreRefusedBeforeAnythingChanges) {
    TPDFDoc doc;
    // 14 400 pt square (the largest a PDF page may be), and an A4 page.
    doc.OpenFile(write("mixed.pdf", testpdf::makePdf({{14400, 14400, "0 0 0 rg 0 0 100 100 re f"},
                                                      {595.28, 841.89, testpdf::topBand(595.28, 841.89)}})));
    doc.LoadPage(0);
    FakeSurface surface;
    FakeBar h, v;
    // At 100 % its sides (25 600 pixels) pass the preview's bound.
    EXPECT_THROW(doc.SizeSurface(&surface, 1.0, &h, &v), SurfaceTooLargeError);
    EXPECT_EQ(surface.w, 10);
    EXPECT_EQ(surface.redraws, 0);
    EXPECT_TRUE(h.setups.empty());
    // At 55 % (14 080 square) no whole bitmap may hold it, but the tiled
    // preview may: only the region asked for is drawn.
    EXPECT_FALSE(TPDFDoc::surfaceSizeAllowed(doc.surfaceSize(0.55)));
    doc.SizeSurface(&surface, 0.55, &h, &v);
    EXPECT_EQ(surface.w, 14082);
    std::vector<std::uint8_t> tile(256 * 256 * 4, 0xFF);
    // The lowest 256 rows of the page at its left edge. PDF coordinates start at the bottom left,
    // so the square of 100 pt covers about 98 pixels in that corner of the tile and leaves the
    // opposite corner white.
    doc.DrawRegion({tile.data(), 256, 256, 256 * 4}, {14080, 14080}, 0, 14080 - 256);
    EXPECT_EQ(tile[(255 * 256 + 0) * 4], 0);  // the black square in the bottom left corner
    EXPECT_EQ(tile[(0 * 256 + 255) * 4], 0xFF);
    // The tile is as small as before; it is the page's width of 20001 that is refused.
    EXPECT_THROW(doc.DrawRegion({tile.data(), 256, 256, 256 * 4}, {20001, 100}, 0, 0), SurfaceTooLargeError);
    doc.SizeSurface(&surface, 0.1, &h, &v);  // small enough at 10 %
    EXPECT_EQ(surface.w, 2562);

    doc.LoadPage(1);
    const SurfaceSize a4at400 = doc.surfaceSize(4.0);
    // Rounding comes last: 595.28 x 16 / 9 x 4 is 4233.1, while a width rounded to 1058 before
    // scaling would give 4232.
    EXPECT_EQ(a4at400.width, 4233);
    EXPECT_EQ(a4at400.height, 5987);
    doc.SizeSurface(&surface, 4.0, &h, &v);
    EXPECT_EQ(surface.w, 4235);
    std::vector<std::uint8_t> big(static_cast<std::size_t>(20001) * 4);
    // One row of 20001 pixels fits the buffer, so only the width can be the reason for the
    // refusal.
    EXPECT_THROW(doc.DrawPage({big.data(), 20001, 1, 20001 * 4}), SurfaceTooLargeError);
}

TEST_F(PDFDocTest, OddDocumentsNeverCrash) {
    // 2 000 pages: counted, and the last one loads.
    TPDFDoc many;
    many.OpenFile(write("many.pdf", testpdf::makePdf(2000, 200, 200)));
    EXPECT_EQ(many.PageCount(), 2000);
    EXPECT_EQ(many.LoadPage(1999), 1999);

    // A zero-size page: a surface of border only, and nothing drawn.
    TPDFDoc empty;
    empty.OpenFile(write("zero.pdf", testpdf::makePdf({{0, 0, ""}})));
    // Stops the test if the page does not load, since the calls below would then do nothing and
    // pass without showing anything.
    ASSERT_EQ(empty.LoadPage(0), 0);
    const SurfaceSize size = empty.surfaceSize(0.55);
    EXPECT_TRUE(TPDFDoc::surfaceSizeAllowed(size));
    FakeSurface surface;
    FakeBar h, v;
    empty.SizeSurface(&surface, 0.55, &h, &v);
    std::vector<std::uint8_t> pixels(16 * 16 * 4, 0xFF);
    // Has no expectation of its own: the call only has to return for a page without area.
    empty.DrawPage({pixels.data(), 16, 16, 64});
    (void)empty.FitZoom(500, 700, 0);

    // A truncated file: MuPDF repairs what it can or refuses it.
    const std::string whole = testpdf::makePdf(3);
    TPDFDoc cut;
    try {
        // makePdf writes the cross-reference table at the end, so half the file has lost it and
        // the reader has to manage without.
        cut.OpenFile(write("cut.pdf", whole.substr(0, whole.size() / 2)));
        const int count = cut.PageCount();
        // A page is drawn only if the repaired document has one and it loads. Either outcome
        // passes, but an exception other than runtime_error fails the test.
        if (count > 0 && cut.LoadPage(0) == 0) {
            std::vector<std::uint8_t> px(50 * 50 * 4, 0xFF);
            cut.DrawPage({px.data(), 50, 50, 200});
        }
    } catch (const std::runtime_error&) {
        // a clear error is just as good
    }
}

TEST_F(PDFDocTest, CloseDocumentReleasesEverythingAndCanRunTwice) {
    TPDFDoc doc;
    doc.OpenFile(write("one.pdf", testpdf::makePdf(1)));
    doc.LoadPage(0);
    doc.CloseDocument();
    EXPECT_FALSE(doc.hasPage());
    EXPECT_FALSE(doc.hasDocument());
    EXPECT_FALSE(doc.hasContext());
    EXPECT_EQ(doc.pageIndex(), -1);
    // Nothing is open any more, and closing again has to be harmless.
    doc.CloseDocument();
    // The same instance may open again.
    doc.OpenFile(write("two.pdf", testpdf::makePdf(2)));
    // Two pages and not one: the count comes from the new document, with nothing kept from the
    // first.
    EXPECT_EQ(doc.PageCount(), 2);
}

} // namespace
