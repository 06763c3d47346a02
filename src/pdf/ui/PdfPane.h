#pragma once
// The PDF preview (Panel10): the bar (page buttons, page position, zoom list
// and the document's PDF buttons), the holder pnlHolder with the drawing
// surface vsPDF, the scroll bars and the status line. The pane owns the PDF it
// shows (TPDFDoc), the zoom and the panning state; the window hands it PDF
// files to show and connects the document's PDF buttons to its own commands.

#include "pdf/PDFDoc.h"
#include "pdf/PdfText.h"

#include <QFrame>
#include <QJsonValue>

#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QImage;
class QLabel;
class QScrollBar;
class QToolButton;

namespace kivora {

class BackgroundWork;
class PaneHost;
class PdfSurfaceWidget;

class PdfPane final : public QFrame {
    Q_OBJECT
public:
    PdfPane(PaneHost& host, QWidget* parent);
    ~PdfPane() override;

    // ---- controls ----
    QFrame* Panel22() const { return panel22_; }
    QToolButton* sbFirst() const { return sbFirst_; }
    QToolButton* sbPrior() const { return sbPrior_; }
    QLabel* lblPageCount() const { return lblPageCount_; }
    QToolButton* sbNext() const { return sbNext_; }
    QToolButton* sbLast() const { return sbLast_; }
    QComboBox* cbZoom() const { return cbZoom_; }
    QToolButton* SB_RemovePDF() const { return removePdf_; }
    QToolButton* SB_ReplacePDF() const { return replacePdf_; }
    QToolButton* SB_ExtractPDF() const { return extractPdf_; }
    QToolButton* SB_OpenPDF() const { return openPdf_; }
    QToolButton* SB_Print() const { return print_; }
    // The source switch, shown when the document has a PDF copy and can also be
    // shown as read from its data: exactly one of the two is checked.
    QToolButton* SB_PdfCopy() const { return pdfCopy_; }
    QToolButton* SB_FromData() const { return fromData_; }
    QFrame* pnlHolder() const { return holder_; }
    QLabel* pnlHolderCaption() const { return holderCaption_; }
    PdfSurfaceWidget* vsPDF() const { return surface_; }
    QScrollBar* VScrollBar() const { return vBar_; }
    QFrame* Panel21() const { return panel21_; }
    QScrollBar* HScrollBar() const { return hBar_; }
    QLabel* lblPreviewStatus() const { return status_; }

    // ---- the shown PDF ----
    TPDFDoc* PdfDocument() const { return pdf_.get(); }  // none, or the PDF shown (possibly one that failed to open)
    double ZoomFactor() const { return zoom_; }          // 1.0 = 100 %; 0 until the first cbZoomChange
    bool Dragging() const { return dragging_; }          // panning with the mouse
    int DragX() const { return dragX_; }                 // mouse position (on the screen) last taken while panning
    int DragY() const { return dragY_; }
    // null, or {pageCount, pageIndex} of the PDF shown.
    QJsonValue pdfSnapshot() const;

    // Opens a PDF file and shows its first page. Throws when it cannot be
    // opened or shown; the pane then keeps the document that failed.
    void showFile(const std::string& path);
    // The same for a PDF held in memory, named name in the status line.
    void showBytes(std::shared_ptr<const std::string> bytes, const std::string& name);
    // The shown document laid out again (more of it, say): the same page at
    // the same place on it, as far as the new one has it.
    void replaceBytes(std::shared_ptr<const std::string> bytes, const std::string& name);
    // Shows an opened PDF from its first page, in place of the one shown.
    void showDocument(std::unique_ptr<TPDFDoc> document);
    // ToonPagina(0), then cbZoomChange, for a freshly opened PdfDocument.
    void showFirstPage();
    void releasePdfDocument();  // the shown PDF released; the picture stays until the next paint
    void clearPdf();            // the shown PDF released and its picture forgotten
    // Nothing shown: the page hidden and the caption saying why.
    void showCaption(const QString& caption);
    // The source switch: hidden, or shown with the given source checked.
    void showSourceChoice(bool visible, bool fromData);
    // Shows page PageIndex with translucent boxes over it (in the page's own
    // coordinates within pageBounds), scrolled so that the first one is in
    // view. Showing another page, or another PDF, takes them away.
    void showHighlight(int PageIndex, const PdfBox& pageBounds, std::vector<PdfBox> boxes);
    int highlightPage() const { return highlightPage_; }

    // ---- handlers ----
    void ToonPagina(int PageIndex);  // show page PageIndex (zero-based) of PdfDocument
    void cbZoomChange();             // apply the zoom list's choice
    void vsPDFRedraw(QImage& Bitmap);  // the whole page into Bitmap
    // One tile of the surface: the region of the page (Page pixels in all)
    // at (Left, Top), of the tile's size.
    void vsPDFDrawTile(QImage& Tile, int Left, int Top, SurfaceSize Page);
    // Where the surface registers drawing ahead of scrolling.
    void setBackgroundWork(BackgroundWork* work);
    // See PdfSurfaceWidget::holdDrawingAhead.
    void holdDrawingAhead(bool hold);
    void pnlHolderResize();
    void VScrollBarScroll(int ScrollPos);
    void HScrollBarScroll(int ScrollPos);
    void vsPDFMouseDown(int X, int Y);
    void vsPDFMouseMove(int X, int Y);
    void vsPDFMouseUp();
    void vsPDFMouseWheelDown();
    void vsPDFMouseWheelUp();
    void sbFirstClick();
    void sbPriorClick();
    void sbNextClick();
    void sbLastClick();

private:
    void build();
    void connectHandlers();

    PaneHost& host_;
    QFrame* panel22_ = nullptr;
    QToolButton* sbFirst_ = nullptr;
    QToolButton* sbPrior_ = nullptr;
    QLabel* lblPageCount_ = nullptr;
    QToolButton* sbNext_ = nullptr;
    QToolButton* sbLast_ = nullptr;
    QComboBox* cbZoom_ = nullptr;
    QToolButton* removePdf_ = nullptr;
    QToolButton* replacePdf_ = nullptr;
    QToolButton* extractPdf_ = nullptr;
    QToolButton* openPdf_ = nullptr;
    QToolButton* print_ = nullptr;
    QToolButton* pdfCopy_ = nullptr;
    QToolButton* fromData_ = nullptr;
    QFrame* holder_ = nullptr;
    QLabel* holderCaption_ = nullptr;
    PdfSurfaceWidget* surface_ = nullptr;
    QScrollBar* vBar_ = nullptr;
    QFrame* panel21_ = nullptr;
    QScrollBar* hBar_ = nullptr;
    QLabel* status_ = nullptr;

    std::unique_ptr<TPDFDoc> pdf_;
    double zoom_ = 0;
    static constexpr int kPanDeadZone = 3;  // pixels the mouse may move before the page does
    bool dragging_ = false;
    bool panning_ = false;
    int pressX_ = 0, pressY_ = 0;  // where the button went down, on the screen
    int pressH_ = 0, pressV_ = 0;  // the scroll bars' values then
    int dragX_ = 0;
    int dragY_ = 0;
    int zoomIndexShown_ = -1;  // the cbZoom item whose zoom the pane last showed
    int highlightPage_ = -1;   // the page the surface's highlights belong to
    void dropHighlight();
    // The page moved to where the scroll bars stand, on each axis where it is larger than the pane.
    void followScrollBars();
};

} // namespace kivora
