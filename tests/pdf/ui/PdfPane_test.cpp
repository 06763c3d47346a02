#include "app/ui/Hoofd.h"
#include "../../WindowTest.h"
#include "pdf/ui/PdfCommands.h"
#include "pdf/PdfTiles.h"
#include "pdf/ui/PdfSurfaceWidget.h"

#include "../MakePdf.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <regex>
#include <unistd.h>

using namespace kivora;
namespace fs = std::filesystem;

namespace {

class PdfPaneTest : public kivora::testing::WindowTest {
protected:
    PdfPaneTest() : WindowTest("pane") {}
    void SetUp() override {
        WindowTest::SetUp();
        makeForm(std::nullopt, [this](TForm1& f) {
            f.openWithDesktop = [this](const std::string& path) {
                handedToDesktop_.push_back(path);
                return desktopOpens_;
            };
        });
    }

    std::string openInvoice(const std::string& pdf, const std::string& name = "inv.xml") {
        const std::string path = write(name, testpdf::invoiceWithPdf(pdf, 76));
        open(path);
        return path;
    }
    // An invoice carrying a one-page A4 PDF, shown and drawn at the pane's zoom.
    PdfSurfaceWidget& openA4Page() {
        openInvoice(testpdf::makePdf({{595.28, 841.89, testpdf::invoiceContent()}}));
        form_->repaint();
        form_->backgroundWork().waitUntilIdle();
        return *form_->vsPDF();
    }
    void chooseZoom(int index) {
        form_->cbZoom()->setCurrentIndex(index);
        emit form_->cbZoom()->activated(index);
        QApplication::processEvents();  // the layout follows the new labels
    }
    void wheel(int delta) {
        QWheelEvent e(QPointF(20, 20), QPointF(20, 20), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(form_->vsPDF(), &e);
    }
    void mouse(QEvent::Type type, int x, int y) {
        QMouseEvent e(type, QPointF(x, y), form_->vsPDF()->mapToGlobal(QPointF(x, y)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form_->vsPDF(), &e);
    }
    int pictures() const { return form_->vsPDF()->pictureCount(); }
    std::string pageLabel() const { return form_->lblPageCount()->text().toStdString(); }

    std::vector<std::string> handedToDesktop_;
    bool desktopOpens_ = true;  // what the desktop answers
};

TEST_F(PdfPaneTest, ShowsTheEmbeddedPdfAndPagesThroughIt) {
    const std::string pdf = testpdf::makePdf(3, 612, 792);
    openInvoice(pdf);
    TForm1& f = *form_;
    EXPECT_TRUE(prompts_->errors.empty());
    EXPECT_EQ(pageLabel(), "1/3");
    EXPECT_DOUBLE_EQ(f.pdfPane().ZoomFactor(), 0.55);
    EXPECT_EQ(f.vsPDF()->size(), QSize(600, 776));
    EXPECT_TRUE(f.vsPDF()->isVisible());
    EXPECT_EQ(f.pdfSnapshot().toObject()["pageCount"].toInt(), 3);
    EXPECT_EQ(f.pdfSnapshot().toObject()["pageIndex"].toInt(), 0);
    // The temporary copy's name: TempDir, a number, "Temp.PDF". The pane reads
    // the PDF from memory: the file is only written for the desktop's program.
    EXPECT_TRUE(std::regex_match(f.document().tempPdfPath, std::regex(std::regex_replace(f.TempDir, std::regex("[.^$|()\\[\\]{}*+?\\\\]"),
                                                                              "\\$&") +
                                                           "[0-9]{1,6}Temp\\.PDF")))
        << f.document().tempPdfPath;
    EXPECT_FALSE(fs::exists(f.document().tempPdfPath));
    ASSERT_TRUE(f.document().pdfBytes);
    EXPECT_EQ(*f.document().pdfBytes, pdf);
    EXPECT_EQ(f.lblPreviewStatus()->text().toStdString(), f.document().tempPdfPath + "\r\n1/3");
    // Rendered into the surface's bitmap: the page's black band on top, white below.
    const QImage bitmap = f.vsPDF()->picture();
    ASSERT_EQ(bitmap.size(), QSize(598, 774));
    EXPECT_EQ(bitmap.pixelColor(300, 20), QColor(Qt::black));
    EXPECT_EQ(bitmap.pixelColor(300, 700), QColor(Qt::white));
    // Page buttons.
    f.sbNext()->click();
    EXPECT_EQ(pageLabel(), "2/3");
    f.sbLast()->click();
    EXPECT_EQ(pageLabel(), "3/3");
    int before = pictures();
    f.sbNext()->click();  // on the last page: nothing
    EXPECT_EQ(pageLabel(), "3/3");
    EXPECT_EQ(pictures(), before);
    f.sbFirst()->click();
    EXPECT_EQ(pageLabel(), "1/3");
    before = pictures();
    f.sbPrior()->click();  // on the first page: nothing
    EXPECT_EQ(pictures(), before);
    EXPECT_EQ(f.HScrollBar()->value(), 1);
    // "100": 612 x 792 pt becomes 1088 x 1408 plus the border.
    chooseZoom(19);
    EXPECT_EQ(f.vsPDF()->size(), QSize(1090, 1410));
    EXPECT_EQ(f.vsPDF()->pos(), QPoint(0, 0));  // larger than the holder
    EXPECT_EQ(f.HScrollBar()->maximum(), 1088 - f.pnlHolder()->width());
    EXPECT_EQ(f.VScrollBar()->minimum(), 0);
    EXPECT_EQ(f.VScrollBar()->value(), 1);
    EXPECT_TRUE(prompts_->errors.empty());

    f.SB_OpenPDF()->click();
    EXPECT_EQ(handedToDesktop_, std::vector<std::string>{f.document().tempPdfPath});
    EXPECT_EQ(read(f.document().tempPdfPath), pdf);
}

TEST_F(PdfPaneTest, WheelStepsTheZoomWithinItsLimits) {
    openInvoice(testpdf::makePdf(1));
    TForm1& f = *form_;
    wheel(120);
    EXPECT_EQ(f.cbZoom()->currentIndex(), 11);
    EXPECT_DOUBLE_EQ(f.pdfPane().ZoomFactor(), 0.60);
    wheel(-60);  // half a notch: nothing yet
    EXPECT_EQ(f.cbZoom()->currentIndex(), 11);
    wheel(-60);
    EXPECT_EQ(f.cbZoom()->currentIndex(), 10);

    f.cbZoom()->setCurrentIndex(1);
    wheel(-120);  // never down to "Zoom"
    EXPECT_EQ(f.cbZoom()->currentIndex(), 1);
    f.cbZoom()->setCurrentIndex(24);
    wheel(120);  // never up to "400"
    EXPECT_EQ(f.cbZoom()->currentIndex(), 24);
    f.cbZoom()->setCurrentIndex(23);
    wheel(120);
    EXPECT_EQ(f.cbZoom()->currentIndex(), 24);
    EXPECT_DOUBLE_EQ(f.pdfPane().ZoomFactor(), 2.0);
    EXPECT_TRUE(prompts_->errors.empty());
}

TEST_F(PdfPaneTest, PanningAndScrollingMoveTheSurfaceWithoutRendering) {
    openInvoice(testpdf::makePdf(1));
    TForm1& f = *form_;
    chooseZoom(19);  // larger than the holder
    const int before = pictures();

    // The hand moves on the screen; the page moves under it.
    const QPoint press = f.vsPDF()->mapToGlobal(QPoint(200, 200));
    const auto hand = [&](QEvent::Type type, int dx, int dy) {
        const QPoint at = press + QPoint(dx, dy);
        QMouseEvent e(type, QPointF(f.vsPDF()->mapFromGlobal(at)), QPointF(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.vsPDF(), &e);
    };
    f.HScrollBar()->setValue(100);
    f.VScrollBar()->setValue(100);
    const QPoint grabbed = f.vsPDF()->pos();
    hand(QEvent::MouseButtonPress, 0, 0);
    EXPECT_TRUE(f.pdfPane().Dragging());
    hand(QEvent::MouseMove, 3, -3);  // within the dead zone: the page stays
    EXPECT_EQ(f.vsPDF()->pos(), grabbed);
    // Past it the page follows pixel for pixel, in small steps and large ones,
    // and back again: the grabbed point stays under the hand.
    struct Step { int dx, dy; };
    for (const Step s : {Step{0, -4}, Step{-2, -6}, Step{-4, -8}, Step{-12, -16}, Step{-40, -30}, Step{-38, -28},
                         Step{10, 12}, Step{0, 0}}) {
        hand(QEvent::MouseMove, s.dx, s.dy);
        EXPECT_EQ(f.HScrollBar()->value(), 100 - s.dx) << s.dx << "," << s.dy;
        EXPECT_EQ(f.VScrollBar()->value(), 100 - s.dy) << s.dx << "," << s.dy;
        EXPECT_EQ(f.vsPDF()->pos(), QPoint(-(100 - s.dx), -(100 - s.dy)));
    }
    EXPECT_EQ(f.pdfPane().DragX(), press.x());
    hand(QEvent::MouseMove, 500, 500);  // beyond the page's edge: the bars stop at their ends
    EXPECT_EQ(f.HScrollBar()->value(), f.HScrollBar()->minimum());
    EXPECT_EQ(f.VScrollBar()->value(), f.VScrollBar()->minimum());

    hand(QEvent::MouseButtonRelease, 500, 500);
    EXPECT_FALSE(f.pdfPane().Dragging());
    const QPoint released = f.vsPDF()->pos();
    hand(QEvent::MouseMove, 0, 0);  // not dragging: nothing
    EXPECT_EQ(f.vsPDF()->pos(), released);

    // The scroll bars move the surface to -P.
    f.VScrollBar()->setValue(50);
    f.VScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(f.vsPDF()->y(), -51);
    f.HScrollBar()->setValue(30);
    f.HScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(f.vsPDF()->x(), -29);
    f.repaint();
    QApplication::processEvents();
    EXPECT_EQ(pictures(), before);
    EXPECT_EQ(f.vsPDF()->size(), QSize(1090, 1410));

    // A pane made narrower or wider keeps the page where the bars have it
    // (as when the Checks tab's contents change the window's layout).
    f.pnlHolder()->resize(f.pnlHolder()->width() - 7, f.pnlHolder()->height() - 5);
    QApplication::processEvents();
    EXPECT_EQ(f.vsPDF()->pos(), QPoint(-29, -51));
}

// Held (a screenshot of the first paint), the surface draws what the paint
// shows and nothing around it; let go, the next paint draws the rest.
TEST_F(PdfPaneTest, HeldDrawingAheadDrawsOnlyWhatAPaintShows) {
    PdfSurfaceWidget& s = openA4Page();
    TForm1& f = *form_;
    f.pdfPane().holdDrawingAhead(true);
    const int before = s.tileCount();
    chooseZoom(25);  // "400": far more tiles around the view than in it
    f.repaint();
    for (int k = 0; k < 3; ++k) QApplication::processEvents();
    const int around = static_cast<int>(tilesToDraw(4233, 5987, s.visiblePart()).size());
    const int shown = s.tileCount() - before;
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, around);
    EXPECT_TRUE(f.backgroundWork().idle());

    f.pdfPane().holdDrawingAhead(false);
    s.repaint();
    f.backgroundWork().waitUntilIdle();
    EXPECT_EQ(s.tileCount() - before, around);
}

TEST_F(PdfPaneTest, OnlyTheTilesAroundTheViewAreDrawnAndScrollingDrawsTheRest) {
    PdfSurfaceWidget& s = openA4Page();
    TForm1& f = *form_;
    const int before = s.tileCount();  // those of the picture at "55"
    chooseZoom(25);  // "400": 4233 x 5987, about 400 tiles in all
    ASSERT_EQ(s.size(), QSize(4235, 5989));
    f.repaint();
    f.backgroundWork().waitUntilIdle();
    const int pictures = s.pictureCount();
    const auto around = [&] { return static_cast<int>(tilesToDraw(4233, 5987, s.visiblePart()).size()); };
    ASSERT_FALSE(s.visiblePart().empty());
    const int first = s.tileCount() - before;
    EXPECT_EQ(first, around());
    EXPECT_LT(first, 40);
    EXPECT_EQ(s.tilesKept(), first);

    // Into the middle of the page: the tiles there are drawn, no new picture.
    f.VScrollBar()->setValue(2999);
    f.VScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    f.HScrollBar()->setValue(1499);
    f.HScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    ASSERT_EQ(s.pos(), QPoint(-1500, -3000));
    f.repaint();
    f.backgroundWork().waitUntilIdle();
    EXPECT_EQ(s.pictureCount(), pictures);
    const PixelRect middle = s.visiblePart();
    EXPECT_EQ(middle.x, 1499);  // the 1-pixel border is the surface's own
    EXPECT_EQ(middle.y, 2999);
    EXPECT_EQ(middle.width, f.pnlHolder()->width());
    // None of these tiles were around the first view.
    EXPECT_EQ(s.tileCount() - before - first, around());
    EXPECT_EQ(s.tilesKept(), first + around());

    // What shows is that part of the whole page drawn as one bitmap.
    const QImage onScreen =
        s.grab(QRect(middle.x + 1, middle.y + 1, middle.width, middle.height)).toImage().convertToFormat(QImage::Format_ARGB32);
    QImage whole(4233, 5987, QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::white);
    f.pdfPane().PdfDocument()->DrawPage({whole.bits(), whole.width(), whole.height(), static_cast<int>(whole.bytesPerLine())});
    const QImage expected = whole.copy(middle.x, middle.y, middle.width, middle.height).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(onScreen.size(), expected.size());
    int differing = 0;
    for (int y = 0; y < expected.height(); ++y)
        if (std::memcmp(onScreen.constScanLine(y), expected.constScanLine(y), expected.width() * 4) != 0) ++differing;
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(prompts_->errors.empty());
}

TEST_F(PdfPaneTest, FitZoomFollowsTheHolderOnlyInFitMode) {
    openInvoice(testpdf::makePdf(1));
    TForm1& f = *form_;
    chooseZoom(0);
    const QRect client = f.pnlHolder()->contentsRect();
    EXPECT_DOUBLE_EQ(f.pdfPane().ZoomFactor(), f.pdfPane().PdfDocument()->FitZoom(client.width() - 100, client.height() - 100, 0));
    const double fitted = f.pdfPane().ZoomFactor();
    int before = pictures();
    f.resize(f.width() + 200, f.height() + 100);
    QApplication::processEvents();
    EXPECT_GT(f.pdfPane().ZoomFactor(), fitted);
    EXPECT_GT(pictures(), before);

    chooseZoom(1);  // "10": small, centred
    before = pictures();
    f.resize(f.width() - 150, f.height());
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(f.pdfPane().ZoomFactor(), 0.10);
    EXPECT_EQ(pictures(), before);
    EXPECT_EQ(f.vsPDF()->x(), (f.pnlHolder()->contentsRect().width() - f.vsPDF()->width()) / 2);
}

TEST_F(PdfPaneTest, DocumentWithoutPdfAfterOneWithPdf) {
    openInvoice(testpdf::makePdf(3));
    form_->sbNext()->click();
    ASSERT_EQ(pageLabel(), "2/3");
    form_->SB_OpenPDF()->click();  // writes the copy
    const std::string firstTemp = form_->document().tempPdfPath;
    ASSERT_TRUE(fs::exists(firstTemp));
    open(KIVORA_FIXTURES "/small-invoice.xml");
    // No PDF copy: the invoice as read from its data, from its first page;
    // nothing of the previous PDF is left, its temporary copy included.
    EXPECT_TRUE(prompts_->messages.empty());
    EXPECT_TRUE(prompts_->errors.empty());
    EXPECT_EQ(form_->paneSource(), TForm1::PaneSource::Rendered);
    EXPECT_EQ(pageLabel(), "1/1");
    EXPECT_FALSE(fs::exists(firstTemp));
    EXPECT_FALSE(form_->document().pdfBytes);
    form_->sbNext()->click();
    form_->sbLast()->click();
    EXPECT_EQ(pageLabel(), "1/1");
    EXPECT_TRUE(prompts_->errors.empty());
}

TEST_F(PdfPaneTest, AttachmentThatIsNoPdfIsReportedAndTheOpenGoesOn) {
    const std::string path = write("bad.xml", testpdf::invoiceWithPdf("this is not a PDF, just text"));
    EXPECT_NO_THROW(form_->openDocument(path));  // the interpretation step still runs
    EXPECT_EQ(prompts_->errors, std::vector<std::string>{"Unable to open pdf document"});
    // The copy that cannot be shown is reported once; the preview shows the
    // invoice as read from its data instead, and works as for any PDF.
    EXPECT_EQ(form_->paneSource(), TForm1::PaneSource::Rendered);
    form_->sbPrior()->click();
    form_->cbZoom()->setCurrentIndex(12);
    emit form_->cbZoom()->activated(12);
    wheel(120);
    form_->sbNext()->click();
    EXPECT_EQ(prompts_->errors.size(), 1u);
}

TEST_F(PdfPaneTest, ExtractSavesUnderTheChosenName) {
    const std::string pdf = testpdf::makePdf(2);
    openInvoice(pdf);
    const std::string target = (dir_ / "saved.pdf").string();
    prompts_->saveFiles.push_back(target);
    form_->SB_ExtractPDF()->click();
    EXPECT_EQ(read(target), pdf);
    EXPECT_EQ(form_->SaveDialog1FileName, target);
    prompts_->saveFiles.push_back(target);  // again: replaced without a question
    form_->SB_ExtractPDF()->click();
    EXPECT_EQ(read(target), pdf);
    form_->SB_ExtractPDF()->click();  // cancelled
    EXPECT_TRUE(prompts_->errors.empty());

    // Without a PDF copy the button saves what the pane shows: the invoice as
    // read from its data.
    open(KIVORA_FIXTURES "/small-invoice.xml");
    const std::string rendered = (dir_ / "rendered.pdf").string();
    prompts_->saveFiles.push_back(rendered);
    form_->SB_ExtractPDF()->click();
    EXPECT_TRUE(prompts_->errors.empty());
    EXPECT_EQ(read(rendered).substr(0, 5), "%PDF-");

    // XML with nothing to show never touches an existing file, and says so
    // before any name is asked for.
    open(write("other.xml", "<?xml version=\"1.0\"?>\n<Other/>\n"));
    const std::string existing = write("existing.pdf", "the user's own file");
    prompts_->saveFiles.push_back(existing);
    form_->SB_ExtractPDF()->click();
    EXPECT_EQ(prompts_->errors, std::vector<std::string>{"The document holds no embedded PDF."});
    EXPECT_EQ(prompts_->saveFiles.size(), 1u);  // no dialog
    EXPECT_EQ(read(existing), "the user's own file");
}

TEST_F(PdfPaneTest, ExtractAppendsPdfToANameWithoutExtensionAndAsksBeforeReplacing) {
    const std::string pdf = testpdf::makePdf(1);
    openInvoice(pdf);
    struct Case {
        std::string chosen, written;
    };
    const Case cases[] = {
        {(dir_ / "invoice").string(), (dir_ / "invoice.pdf").string()},
        {(dir_ / "invoice.v2").string(), (dir_ / "invoice.v2").string()},
        {(dir_ / "scan.PDF").string(), (dir_ / "scan.PDF").string()},
        {(dir_ / "dotted.").string(), (dir_ / "dotted..pdf").string()},
    };
    for (const Case& c : cases) {
        prompts_->saveFiles.push_back(c.chosen);
        form_->SB_ExtractPDF()->click();
        EXPECT_EQ(read(c.written), pdf) << c.chosen;
        EXPECT_EQ(form_->SaveDialog1FileName, c.written);
    }
    EXPECT_FALSE(fs::exists(dir_ / "invoice"));
    EXPECT_TRUE(prompts_->messages.empty());
    // "invoice" chosen again: "invoice.pdf" exists, which the dialog never asked about.
    write("invoice.pdf", "kept");
    prompts_->answers.push_back(false);
    prompts_->saveFiles.push_back((dir_ / "invoice").string());
    form_->SB_ExtractPDF()->click();
    EXPECT_EQ(read(dir_ / "invoice.pdf"), "kept");
    ASSERT_EQ(prompts_->messages.size(), 1u);
    EXPECT_EQ(prompts_->messages[0], "This file already exists. Replace it?\r\r" + (dir_ / "invoice.pdf").string());
    prompts_->answers.push_back(true);
    prompts_->saveFiles.push_back((dir_ / "invoice").string());
    form_->SB_ExtractPDF()->click();
    EXPECT_EQ(read(dir_ / "invoice.pdf"), pdf);
    EXPECT_TRUE(prompts_->errors.empty());
}

TEST_F(PdfPaneTest, ExtractAndOpenActOnWhatThePaneShows) {
    TForm1& f = *form_;
    // Nothing shown: both say so, neither asks for a name nor starts a program.
    f.SB_ExtractPDF()->click();
    f.SB_OpenPDF()->click();
    EXPECT_EQ(prompts_->errors, std::vector<std::string>(2, "The document holds no embedded PDF."));
    EXPECT_TRUE(handedToDesktop_.empty());

    // A PDF file opened itself: the file shown is the one extracted and handed over.
    const std::string pdf = testpdf::makePdf(2);
    const std::string file = write("plain.pdf", pdf);
    prompts_->answers.push_back(true);  // open the PDF instead
    open(file);
    ASSERT_TRUE(f.pdfPane().PdfDocument());
    EXPECT_FALSE(f.SB_RemovePDF()->isEnabled());
    EXPECT_TRUE(f.SB_ReplacePDF()->isEnabled());
    prompts_->saveFiles.push_back((dir_ / "copy").string());
    f.SB_ExtractPDF()->click();
    EXPECT_EQ(read(dir_ / "copy.pdf"), pdf);
    f.SB_OpenPDF()->click();
    ASSERT_EQ(handedToDesktop_.size(), 1u);
    EXPECT_EQ(read(handedToDesktop_[0]), pdf);
    EXPECT_EQ(prompts_->errors.size(), 2u);

    // An attachment removed: the pane shows the invoice as read from its
    // data, and that is what is saved.
    const std::string removed = testpdf::makePdf(1);
    openInvoice(removed);
    f.SB_RemovePDF()->click();
    EXPECT_EQ(f.paneSource(), TForm1::PaneSource::Rendered);
    const std::size_t errors = prompts_->errors.size();
    prompts_->saveFiles.push_back((dir_ / "gone").string());
    f.SB_ExtractPDF()->click();
    EXPECT_EQ(prompts_->errors.size(), errors);
    const std::string saved = read((dir_ / "gone.pdf").string());
    EXPECT_EQ(saved.substr(0, 5), "%PDF-");
    EXPECT_NE(saved, removed);
}

TEST_F(PdfPaneTest, ADesktopThatCannotOpenThePdfIsReported) {
    openInvoice(testpdf::makePdf(1));
    desktopOpens_ = false;
    form_->SB_OpenPDF()->click();
    ASSERT_EQ(handedToDesktop_.size(), 1u);
    EXPECT_EQ(prompts_->errors,
              std::vector<std::string>{"The desktop could not open the PDF file.\r\r" + form_->document().tempPdfPath});
}

TEST_F(PdfPaneTest, ACommentedDecoyIsNeitherShownNorExtracted) {
    const std::string decoy = testpdf::makePdf(1);
    const std::string real = testpdf::makePdf(3);
    std::string xml = testpdf::invoiceWithPdf(real, 76);
    const std::string mark = "  <cac:AdditionalDocumentReference>";
    xml.insert(xml.find(mark), "  <!-- <cbc:EmbeddedDocumentBinaryObject mimeCode=\"application/pdf\">" +
                                   testpdf::base64(decoy) + "</cbc:EmbeddedDocumentBinaryObject> -->\n");
    open(write("decoy.xml", xml));
    EXPECT_TRUE(prompts_->errors.empty());
    EXPECT_EQ(pageLabel(), "1/3");
    const std::string target = (dir_ / "saved.pdf").string();
    prompts_->saveFiles.push_back(target);
    form_->SB_ExtractPDF()->click();
    EXPECT_EQ(read(target), real);
    form_->SB_OpenPDF()->click();
    EXPECT_EQ(read(form_->document().tempPdfPath), real);
    const std::string out = (dir_ / "headless.pdf").string();
    EXPECT_EQ(runExtractPdfCommand({"--extract-pdf", write("decoy2.xml", xml), out}), 0);
    EXPECT_EQ(read(out), real);
}

TEST_F(PdfPaneTest, AnEmptyAttachmentIsPassedOverWithoutAWord) {
    // Nothing to show and nothing to report: the invoice is shown as read from its data.
    open(write("empty.xml", testpdf::invoiceWithPdf("")));
    EXPECT_TRUE(prompts_->messages.empty());
    EXPECT_TRUE(prompts_->errors.empty());
    EXPECT_FALSE(form_->document().pdfBytes);
    EXPECT_EQ(form_->paneSource(), TForm1::PaneSource::Rendered);
    EXPECT_TRUE(form_->SB_PdfCopy()->isHidden());
}

TEST_F(PdfPaneTest, AbsurdBitmapsAreRefusedAndThePaneKeepsItsPicture) {
    // 3 000 pt square: fine at "55" (2 933 pixels), absurd at "400".
    openInvoice(testpdf::makePdf({{3000, 3000, testpdf::topBand(3000, 3000)}, {595.28, 841.89, ""}}));
    TForm1& f = *form_;
    ASSERT_TRUE(prompts_->errors.empty());
    const QSize shown = f.vsPDF()->size();
    const int before = pictures();
    chooseZoom(25);
    EXPECT_EQ(prompts_->errors, std::vector<std::string>{"The page is too large to show at this zoom."});
    EXPECT_EQ(f.vsPDF()->size(), shown);
    EXPECT_EQ(pictures(), before);
    EXPECT_EQ(f.cbZoom()->currentIndex(), 10);
    EXPECT_DOUBLE_EQ(f.pdfPane().ZoomFactor(), 0.55);
    EXPECT_EQ(pageLabel(), "1/2");

    // The A4 page at "400" still renders: about 4230 x 5990.
    f.sbNext()->click();
    chooseZoom(25);
    EXPECT_EQ(prompts_->errors.size(), 1u);
    EXPECT_EQ(f.vsPDF()->size(), QSize(4235, 5989));
    // Back to the huge page at "400": refused, the A4 page stays.
    f.sbPrior()->click();
    EXPECT_EQ(prompts_->errors.size(), 2u);
    EXPECT_EQ(pageLabel(), "2/2");
    EXPECT_EQ(f.pdfPane().PdfDocument()->pageIndex(), 1);
}

TEST_F(PdfPaneTest, PdfFileIsShownDirectlyOnYes) {
    const std::string pdf = testpdf::makePdf(2);
    const std::string path = write("direct.pdf", pdf);
    open(path);
    ASSERT_EQ(prompts_->messages.size(), 1u);
    EXPECT_NE(prompts_->messages[0].find("looks like a PDF"), std::string::npos);
    EXPECT_EQ(pageLabel(), "1/2");
    EXPECT_EQ(read(form_->document().tempPdfPath), pdf);
    EXPECT_NE(form_->document().tempPdfPath, path);
    EXPECT_EQ(form_->document().path, path);

    prompts_->answers.push_back(false);  // No: the PDF shown stays as it was
    open(path);
    EXPECT_TRUE(form_->pdfPane().PdfDocument());
    EXPECT_EQ(pageLabel(), "1/2");
    EXPECT_EQ(read(form_->document().tempPdfPath), pdf);
}

TEST_F(PdfPaneTest, HeadlessExtractAndRender) {
    const std::string pdf = testpdf::makePdf(2);
    const std::string xml = write("inv.xml", testpdf::invoiceWithPdf(pdf, 64));
    const std::string out = (dir_ / "out.pdf").string();
    EXPECT_EQ(runExtractPdfCommand({"--extract-pdf", xml, out}), 0);
    EXPECT_EQ(read(out), pdf);
    EXPECT_EQ(runExtractPdfCommand({"--extract-pdf", KIVORA_FIXTURES "/small-invoice.xml", out}), 1);
    EXPECT_EQ(runExtractPdfCommand({"--extract-pdf", xml}), 2);

    const std::string png = (dir_ / "page.png").string();
    EXPECT_EQ(runRenderCommand({"--render", xml, png, "--page", "2", "--zoom", "100"}), 0);
    const QImage image(QString::fromStdString(png));
    EXPECT_EQ(image.size(), QSize(1088, 1408));
    EXPECT_EQ(image.pixelColor(500, 100), QColor(Qt::black));
    EXPECT_EQ(runRenderCommand({"--render", out, png}), 0);  // a PDF file itself
    EXPECT_EQ(QImage(QString::fromStdString(png)).size(), QSize(598, 774));
    EXPECT_EQ(runRenderCommand({"--render", xml, png, "--page", "3"}), 1);
    EXPECT_EQ(runRenderCommand({"--render", xml, png, "--zoom", "abc"}), 2);
}

} // namespace
