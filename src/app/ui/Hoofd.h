#pragma once
// The main window (Form1). It keeps the one OpenedDocument an open produced and
// shows it in its own controls (menus, the identity, invoice, XML and text
// tabs) and in the panes it is composed of: the PDF preview (PdfPane), the VAT
// declaration panel (DeclarationPanel), the party boxes' editing (PartyBoxes)
// and the update check (UpdateRunner). The panes own their widgets and state;
// their controls and handlers keep their names here as one-line forwards. The
// decisions themselves live in the core libraries.

#include "app/OpenedDocument.h"
#include "app/Translation.h"
#include "base/Files.h"
#include "base/ui/BackgroundWork.h"
#include "base/ui/Controls.h"
#include "base/ui/PaneHost.h"
#include "base/ui/Prompts.h"
#include "documents/ui/DeclarationPanel.h"
#include "editing/EditHistory.h"
#include "editing/ui/PartyBoxes.h"
#include "pdf/ui/PdfPane.h"
#include "update/ui/UpdateRunner.h"

#include <QJsonValue>
#include <QMainWindow>
#include <QPixmap>
#include <QTranslator>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QImage;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollBar;
class QSplitter;
class QTabWidget;
class QThreadPool;
class QTimer;
class QToolButton;
class QPrinter;
class QTimer;
class QWidget;

namespace kivora {

struct ReadableRequest;
struct ReadableResult;

class ChecksPanel;
class PdfComparePanel;
class DocumentView;
struct Finding;
class MemoView;
class PdfSurfaceWidget;
class StringGrid;
class TFormAbout;
class VerdictLabel;
class XmlTree;
class TFormConfig;
class XmlTreeView;

// Interface settings kept between runs (one field: the language code).
class TSettings {
public:
    std::string Language = "EN";
};

struct TForm1Options {
    // False for tests and the headless commands: the user's settings file and
    // recent list are never read or written.
    bool persistSettings = true;
    // The first command-line argument, opened at first showing when it names a file.
    std::optional<std::string> startupArgument;
    // Interface language forced by the headless commands (empty: from settings).
    std::string language;
    // True for a screenshot of the first paint: the work an open starts once the
    // window has painted (the checks, the PDF comparison, the whole readable
    // layout) stays queued.
    bool holdWorkAfterPaint = false;
};

class TForm1 : public QMainWindow, public PaneHost {
    Q_OBJECT
public:
    TForm1(std::unique_ptr<Prompts> prompts, TForm1Options options = {}, QWidget* parent = nullptr);
    ~TForm1() override;

    // ---- program-wide values ----
    std::string AppDir;     // executable folder, trailing '/'
    std::string TempDir;    // private temporary folder, trailing '/'
    std::string ConfigDir;  // per-user configuration folder, trailing '/'
    std::string RecentFiles[5];
    TSettings Settings;
    QList<QPixmap> ImageList1;  // first picture: the about window's
    // Another temporary folder (tests): an existing private folder (see
    // PrivateFolder::open) becomes TempDir, with the first temporary PDF name in it.
    void useTempDir(const std::string& folder);
    // The private temporary folder, held open; null when none could be made.
    const std::shared_ptr<const PrivateFolder>& tempFolder() const { return tempFolder_; }
    // The settings file is read and written: the window keeps settings and its
    // configuration folder was found to be ours.
    bool settingsKept() const { return options_.persistSettings && !ConfigDir.empty(); }

    Prompts& prompts() override { return *prompts_; }
    const TForm1Options& options() const { return options_; }
    // Runs a handler: an exception becomes the error box and the program goes on.
    // A refused file is said in the interface language.
    template <class F>
    void guard(F&& handler) noexcept {
        guarded(*prompts_, [&] {
            try {
                handler();
            } catch (const FileRefused& e) {
                throw std::runtime_error(refusalText(e));
            }
        });
        // Any command may have opened, changed or saved the document.
        refreshWindowTitle();
    }
    std::string refusalText(const FileRefused& refused);  // the error box's text

    // Jobs still running after the first paint; the headless commands wait for
    // them unless they were asked for the first paint.
    BackgroundWork& backgroundWork() { return background_; }
    // Work an open starts on other threads begins after the window has painted
    // the document, so that it never delays the first sight of it; outside an
    // open it begins at once. Queued work counts as pending background work.
    void afterFirstPaint(std::function<void()> start);

    // ---- the panes ----
    PdfPane& pdfPane() { return *pdf_; }
    DeclarationPanel& declarationPanel() { return *declarations_; }
    PartyBoxes& partyBoxes() { return *party_; }
    UpdateRunner& updateRunner() { return *updates_; }

    // ---- the opened document and its interpretation (HoofdDocuments.cpp) ----
    // What the last open produced: path (CurrentFile), text (the lines Memo1
    // shows), tree (XMLDoc), kind, reading, temporary PDF (TempPdfFile), changed.
    const OpenedDocument& document() const { return document_; }
    // Makes an opened document the window's own without the open sequence
    // (benchmarks, tests): its text and tree are shown, the rest is left to
    // ToonPDF and ToonUBLGegevens.
    void setDocument(OpenedDocument document);
    // The open sequence: the unsaved-changes question, then openAgreed.
    void openDocument(const std::string& path);
    // The open sequence once unsaved changes may be discarded. The file is read
    // and recognised beside the current document; a question answered No
    // ("open the PDF instead?", "open it anyway?") leaves the current document
    // and every view as they were. Otherwise every view of the current document
    // is cleared first: a file that cannot be read leaves the window empty, one
    // that does not parse shows only its own text, a PDF shows only itself, and
    // a parsed document is shown by ToonPDF and ToonUBLGegevens.
    void openAgreed(const std::string& path);
    // Empties every view of the document: boxes, header, grid, memos, text,
    // tree, preview, declaration panel, colours and heading.
    void clearDocumentViews();
    // The invoice box's heading: "CREDIT NOTE" for a credit note, else "INVOICE".
    void showDocumentHeading(bool credit);
    // The window title: the open file's name, "*" after it while there are
    // unsaved changes, then the program's name.
    void refreshWindowTitle();
    // LeegmakenenSluitenUBL: empties the document fields before an open.
    void LeegmakenenSluitenUBL();
    // FillXMLTree: shows a parsed document in TreeView1.
    void FillXMLTree(std::shared_ptr<const XmlTree> document);
    // Interprets the document (the reader's result is kept in it) and shows the result.
    void ToonUBLGegevens();
    void ToonVATConsignmentGegevens();  // show the document's VAT declaration
    void StringGrid3Click() { declarations_->StringGrid3Click(); }  // show StringGrid3's current row

    // ---- menu handlers ----
    void MI_OpenClick();
    void MI_CloseClick();
    void MI_QuitClick();
    void MI_AboutClick();
    void DoUitgeverCheck();  // fills the about window's publisher line and picture
    void MI_UpdatesClick() { updates_->MI_UpdatesClick(tempFolder_.get()); }  // Configuration > Search for updates

    // ---- settings, recent list, translation (HoofdSettings.cpp) ----
    std::string Vertaal(const std::string& text) override;  // translate an interface text
    void VertaalForm();                             // re-caption the window
    void useQtTranslation();                        // Qt's own texts in the chosen language
    void nameToolButtonsByHint();                   // every tool button's accessible name: its hint
    void nameForScreenReaders();                    // the views' accessible names, and the tool buttons'
    void LoadSettings();                            // read ConfigDir + "Kivora.cfg" and apply it
    void SaveSettings();                            // write the window's state to it
    void Recente_VoegToe(const std::string& path);  // add to the recent list
    void Recente_MaakMenu();                        // rebuild the recent submenu
    void MI_SettingsClick();                        // Configuration > Settings: the language
    void MI_Recent1Click();                         // open recent document 1 … 5
    void MI_Recent2Click();
    void MI_Recent3Click();
    void MI_Recent4Click();
    void MI_Recent5Click();
    // The x of Splitter1's handle in window coordinates, and moving it there.
    int splitterLeft() const;
    void setSplitterLeft(int x);
    TFormConfig* FormConfig = nullptr;  // the settings window
    // The translation lookup: TranslationCache, TranslationCacheIndex and the language file's lines.
    Translator translator;
    std::unique_ptr<QTranslator> qtTranslator_;  // Qt's own texts in the chosen language; none for EN

    // ---- the document's PDF (HoofdPdf.cpp) ----
    void ToonPDF();                             // show the document's embedded PDF
    void showPdfFile(const std::string& path);  // PDF fallback: show a PDF file in the preview
    void SB_OpenPDFClick();                     // hand the temporary PDF to the desktop's PDF application
    void SB_ExtractPDFClick();                  // save the document's PDF under a chosen name
    // The name SaveDialog1 last returned; it opens with it (shared with Save As).
    std::string SaveDialog1FileName;
    // How SB_OpenPDFClick hands a file to the desktop (tests replace it).
    // False when the desktop could not open it.
    std::function<bool(const std::string&)> openWithDesktop;
    // The PDF the preview shows, as bytes (the attachment, or the PDF file opened itself).
    std::optional<std::string> shownPdf();  // the bytes of the PDF the preview shows
    // A PDF's name from the save dialog, ".pdf" added to a bare name (and a
    // file of that name only replaced when the user says so); none when cancelled.
    std::optional<std::string> choosePdfName(const std::string& title, const std::string& filter,
                                             const std::string& suggested);

    // What the preview shows: nothing, the document's PDF copy, the document
    // as read from its data (the readable invoice), or a PDF file opened itself.
    enum class PaneSource { None, Embedded, Rendered, File };
    PaneSource paneSource() const { return paneSource_; }
    void showReadable();  // the preview shows the document as read from its data
    void showPdfCopy();   // the preview shows the document's PDF copy
    // The whole readable document for the text as it is now, laid out first
    // when needed (the window waits, with a progress box); null when the
    // document has none.
    std::shared_ptr<const std::string> wholeReadablePdf();
    void MI_PrintClick();      // File > Print: what the preview shows
    void MI_ExportPdfClick();  // File > Export as PDF: the readable document
    // The print dialog: true when the user chose to print. Tests set up the printer here.
    std::function<bool(QPrinter&)> choosePrinter;

    // ---- editing and saving (HoofdEditing.cpp) ----
    void SB_RemovePDFClick();   // delete the shown PDF's AdditionalDocumentReference
    void SB_ReplacePDFClick();  // embed a chosen PDF in place of the shown one, or add it at its schema place
    void SB_ExpertModeClick();  // make the raw text editable, or read-only again
    void CB_WordwrapChange();   // wrap the raw text or not
    void MI_SaveClick();        // write the document text to the file opened
    void MI_SaveAsClick();      // write the document text to a chosen file
    // Before a save: true when the document text is well-formed XML or the user
    // agrees to save it as it is.
    bool maySaveText();
    bool expertMode() const { return expertMode_; }  // the raw-text view accepts typing
    // Before the document is thrown away (open, quit, close): true when nothing
    // is unsaved or the user agrees to discard it. Text typed into a party box
    // and not yet finished is written into the document text first.
    bool mayDiscardChanges();
    // Finishing a party box (Enter, or leaving it) writes what the user changed in it into the document text.
    void Edit1EditingDone() { party_->partyBoxDone(1); }    // supplier name (and a registration name that was the same)
    void Edit2EditingDone() { party_->partyBoxDone(2); }    // supplier street
    void Edit3EditingDone() { party_->partyBoxDone(3); }    // supplier postal zone
    void Edit4EditingDone() { party_->partyBoxDone(4); }    // supplier city
    void Edit5EditingDone() { party_->partyBoxDone(5); }    // supplier VAT number
    void Edit6EditingDone() { party_->partyBoxDone(6); }    // customer name (and a registration name that was the same)
    void Edit7EditingDone() { party_->partyBoxDone(7); }    // customer street
    void Edit8EditingDone() { party_->partyBoxDone(8); }    // customer postal zone
    void Edit9EditingDone() { party_->partyBoxDone(9); }    // customer city
    void Edit10EditingDone() { party_->partyBoxDone(10); }  // customer VAT number
    // Writes the party boxes typed in but not yet finished into the document text.
    void finishPendingPartyEdits() { party_->finishPendingPartyEdits(); }
    // Edit > Undo / Redo: the last party or attachment edit taken back or made again.
    void MI_UndoClick();
    void MI_RedoClick();
    const EditHistory& editHistory() const { return history_; }

    // ---- the checks (HoofdChecks.cpp) ----
    // The document is checked on a worker thread after every open, and again
    // about half a second after the last edit (party box, attachment, raw
    // text, undo or redo); a result that an open or edit made stale is dropped.
    ChecksPanel& checksPanel() { return *checks_; }
    const ChecksPanel& checksPanel() const { return *checks_; }
    void checkOpenedDocument();  // the tree just opened (or the text that did not parse)
    void scheduleChecks();       // the text as it now is, after the pause
    void clearChecks();          // no document: no verdict
    // A finding's element selected in the XML tab, the text view at its line,
    // and the box that shows its business term focused (else the XML tab shown).
    void showFinding(const Finding& finding);
    void SB_ChecksJsonClick();  // the report as --validate --format json writes it, saved under a chosen name
    void SB_ChecksPdfClick();   // the report laid out as a PDF (renderReportPdf), saved under a chosen name
    // The HTML → PDF layout of the report; unset: the PDF export is disabled.
    std::function<std::string(const std::string& html)> renderReportPdf;
    QWidget* TabChecks = nullptr;
    VerdictLabel* LB_Verdict = nullptr;

    // ---- the PDF copy compared with the XML (HoofdCompare.cpp) ----
    // After every open and every change of the PDF copy (removed, replaced,
    // an undo or redo), the invoice's key values are looked up in the text of
    // its PDF copy on a worker thread; a result that a newer document made
    // stale is dropped. Shown in the Checks tab's "PDF copy" section and
    // after the verdict.
    PdfComparePanel& pdfComparePanel() { return *compare_; }
    const PdfComparePanel& pdfComparePanel() const { return *compare_; }
    void compareWithPdfCopy();  // the document's tree and PDF copy as they now are
    void clearComparison();     // no document: no comparison
    // The found term of a row shown on its page of the PDF copy, highlighted.
    void showComparedTerm(int row);
    // The verdict's text: the checks' verdict, then what the comparison missed.
    QString verdictWithComparison(const QString& checksVerdict) const;

    // ---- the preview pane's handlers ----
    void releasePdfDocument() { pdf_->releasePdfDocument(); }
    // null, or {pageCount, pageIndex, source} of what the preview shows.
    QJsonValue pdfSnapshot() const;
    void showFirstPage() { pdf_->showFirstPage(); }
    void ToonPagina(int PageIndex) { pdf_->ToonPagina(PageIndex); }
    void cbZoomChange() { pdf_->cbZoomChange(); }
    void vsPDFRedraw(QImage& Bitmap) { pdf_->vsPDFRedraw(Bitmap); }
    void pnlHolderResize() { pdf_->pnlHolderResize(); }
    void VScrollBarScroll(int ScrollPos) { pdf_->VScrollBarScroll(ScrollPos); }
    void HScrollBarScroll(int ScrollPos) { pdf_->HScrollBarScroll(ScrollPos); }
    void vsPDFMouseDown(int X, int Y) { pdf_->vsPDFMouseDown(X, Y); }
    void vsPDFMouseMove(int X, int Y) { pdf_->vsPDFMouseMove(X, Y); }
    void vsPDFMouseUp() { pdf_->vsPDFMouseUp(); }
    void vsPDFMouseWheelDown() { pdf_->vsPDFMouseWheelDown(); }
    void vsPDFMouseWheelUp() { pdf_->vsPDFMouseWheelUp(); }
    void sbFirstClick() { pdf_->sbFirstClick(); }
    void sbPriorClick() { pdf_->sbPriorClick(); }
    void sbNextClick() { pdf_->sbNextClick(); }
    void sbLastClick() { pdf_->sbLastClick(); }
    QToolButton* SB_PdfCopy() const { return pdf_->SB_PdfCopy(); }
    QToolButton* SB_FromData() const { return pdf_->SB_FromData(); }

    // Font colour of a label as set by the interpretation (none: the default).
    void setLabelColour(QLabel* label, std::optional<QColor> colour);
    static std::optional<QColor> labelColour(const QLabel* label);
    // Background of Panel1, Panel22 and pnlHolder.
    void setPanelColour(const QColor& colour);
    QColor panelColour() const;

    // ---- the window's own controls ----
    QMenu* MI_File;
    QAction* MI_Open;
    QMenu* MI_Recent;
    QAction* MI_Recent1;
    QAction* MI_Recent2;
    QAction* MI_Recent3;
    QAction* MI_Recent4;
    QAction* MI_Recent5;
    QAction* MI_Save;
    QAction* MI_SaveAs;
    QAction* MI_Print;
    QAction* MI_ExportPdf;
    QAction* MI_Close;
    QAction* MI_Quit;
    QMenu* MI_Edit;
    QAction* MI_Undo;
    QAction* MI_Redo;
    QMenu* MI_Configuration;
    QAction* MI_Settings;
    QAction* MI_Updates;
    QAction* MI_About;

    QSplitter* Splitter1;
    QFrame* Panel1;
    QTabWidget* PageControl1;
    QWidget* TabPersoon;
    QWidget* TabFactuur;
    QWidget* TabSheet3;
    QWidget* TabText;
    QWidget* TabSheet2;

    QFrame* Panel3;
    QFrame* Panel4;
    QLabel* P_Supplier;
    QLabel* P_Customer;
    QLabel* L_Name_Supplier;
    QLabel* L_Name_Customer;
    QLabel* L_Address_Supplier;
    QLabel* L_Address_Customer;
    QLabel* L_Country_Supplier;
    QLabel* L_Country_Customer;
    QLabel* L_VAT_Supplier;
    QLabel* L_VAT_Customer;
    QLabel* L_Type_Supplier;
    QLabel* L_Type_Customer;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QLineEdit* Edit6 = nullptr;
    QLineEdit* Edit7 = nullptr;
    QLineEdit* Edit8 = nullptr;
    QLineEdit* Edit9 = nullptr;
    QLineEdit* Edit10 = nullptr;
    QLineEdit* Edit11 = nullptr;
    QLineEdit* Edit12 = nullptr;
    QLineEdit* Edit13 = nullptr;
    QLineEdit* Edit14 = nullptr;
    QLineEdit* Edit15 = nullptr;
    QLineEdit* Edit16 = nullptr;
    QLineEdit* Edit17 = nullptr;
    QLineEdit* Edit18 = nullptr;
    QLineEdit* Edit19 = nullptr;
    QLineEdit* Edit20 = nullptr;
    QLineEdit* Edit21 = nullptr;
    QLineEdit* Edit22 = nullptr;
    QLineEdit* Edit23 = nullptr;
    QLineEdit* edit(int n) const;  // Edit1 … Edit23 by number
    QLabel* LB_TaxCategory;
    QLabel* L_UBLInfo;
    MemoView* Memo2;  // the information memo

    QLabel* Facturatiegegevens;
    QLabel* L_InvoiceNr;
    QLabel* L_DateInvoice;
    QLabel* L_DateDue;
    QLabel* Label12;
    QLabel* Label14;
    QLabel* Label16;
    QLabel* L_TotalExBTW;
    QLabel* L_TotalInBTW;
    QLabel* L_PrePaidAmount;
    QLabel* L_PayableAmount;
    QLabel* L_PayableRounding;
    QLabel* L_Discount;
    QLabel* L_Fee;
    QLabel* L_TotalExcl;
    QLabel* L_TaxCat;
    QLabel* L_S;
    QLabel* L_idS;
    QLabel* L_B;
    QLabel* L_idB;
    QLabel* L_G;
    QLabel* L_idG;
    QLabel* L_E;
    QLabel* L_idE;
    QLabel* L_AA;
    QLabel* L_idAA;
    QLabel* L_Z;
    QLabel* L_idZ;
    StringGrid* SG_InvoiceLines;

    XmlTreeView* TreeView1;

    QToolButton* SB_ExpertMode;
    DocumentView* Memo1;
    QCheckBox* CB_Wordwrap;

    QFrame* Panel7;
    QLabel* L_UBLVersion;
    QLabel* Label10;
    QLabel* L_Created;
    QLabel* Label32;

    TFormAbout* FormAbout;

    // ---- the panes' controls ----
    QFrame* Panel10() const { return pdf_; }
    QFrame* Panel22() const { return pdf_->Panel22(); }
    QToolButton* sbFirst() const { return pdf_->sbFirst(); }
    QToolButton* sbPrior() const { return pdf_->sbPrior(); }
    QLabel* lblPageCount() const { return pdf_->lblPageCount(); }
    QToolButton* sbNext() const { return pdf_->sbNext(); }
    QToolButton* sbLast() const { return pdf_->sbLast(); }
    QComboBox* cbZoom() const { return pdf_->cbZoom(); }
    QToolButton* SB_RemovePDF() const { return pdf_->SB_RemovePDF(); }
    QToolButton* SB_ReplacePDF() const { return pdf_->SB_ReplacePDF(); }
    QToolButton* SB_ExtractPDF() const { return pdf_->SB_ExtractPDF(); }
    QToolButton* SB_OpenPDF() const { return pdf_->SB_OpenPDF(); }
    QToolButton* SB_Print() const { return pdf_->SB_Print(); }
    QFrame* pnlHolder() const { return pdf_->pnlHolder(); }
    QLabel* pnlHolderCaption() const { return pdf_->pnlHolderCaption(); }
    PdfSurfaceWidget* vsPDF() const { return pdf_->vsPDF(); }
    QScrollBar* VScrollBar() const { return pdf_->VScrollBar(); }
    QFrame* Panel21() const { return pdf_->Panel21(); }
    QScrollBar* HScrollBar() const { return pdf_->HScrollBar(); }
    QLabel* lblPreviewStatus() const { return pdf_->lblPreviewStatus(); }

    QFrame* PanelBTW() const { return declarations_; }
    QLabel* Label39() const { return declarations_->Label39(); }
    QLabel* Label40() const { return declarations_->Label40(); }
    QLabel* Label41() const { return declarations_->Label41(); }
    QLabel* Label42() const { return declarations_->Label42(); }
    QLabel* Label44() const { return declarations_->Label44(); }
    QLabel* Label45() const { return declarations_->Label45(); }
    QLabel* Label46() const { return declarations_->Label46(); }
    StringGrid* StringGrid2() const { return declarations_->StringGrid2(); }
    QCheckBox* CheckBox1() const { return declarations_->CheckBox1(); }
    QCheckBox* CheckBox2() const { return declarations_->CheckBox2(); }
    QCheckBox* CheckBox4() const { return declarations_->CheckBox4(); }
    StringGrid* StringGrid3() const { return declarations_->StringGrid3(); }

    QFrame* Panel8() const { return updates_->Panel8(); }
    QLabel* Label37() const { return updates_->Label37(); }
    QLabel* Label38() const { return updates_->Label38(); }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A file dropped on the window opens (HoofdDrop.cpp).
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void buildMenu();
    void buildIdentityTab();
    void buildInvoiceTab();
    void buildTextTab();
    void setupChecks();
    void translateChecks();  // the Checks tab and the verdict in the interface language
    void connectHandler(QAction* action, void (TForm1::*handler)());
    // Per-subsystem wiring, each in its own file, run at the end of construction.
    void setupSettings();
    void setupDocuments();
    void setupPdfPane();
    void setupEditing();
    void setupDrop();
    void placeOverlays();
    void openRecent(const QAction* item);  // MI_Recent1Click … MI_Recent5Click
    void buildEditMenu();
    void translateEditMenu();
    // After an edit or its undo: the changed flag as the history tells it.
    void followEditHistory();
    // After an attachment edit was undone or redone: the PDF the text now holds, shown.
    void showPdfOfText();
    void attachmentChanged();  // after an attachment command: raw text, preview and buttons follow the text
    void treeFollowsText();    // after an attachment command: the XML tab shows the text's tree
    // Remove PDF is enabled while the document carries a PDF (embedded: known
    // already; else the text is parsed to tell).
    void updateAttachmentButtons(std::optional<bool> embedded = std::nullopt);
    // The readable document (HoofdReadable.cpp).
    void setupReadable();
    ReadableRequest readableRequest(std::size_t lineLimit);
    void forgetReadable();  // a new text: what was laid out, or is being laid out, no longer counts
    void startReadableRendering(ReadableRequest request);
    void readableRendered(std::uint64_t generation, const ReadableResult& result, const std::string& failure);
    void textEditedForReadable();  // after an edit: the readable document follows a moment later
    void refreshReadable();
    void updateSourceChoice();  // the source switch, Print and Export as PDF as the preview stands
    // The preview for the document's tree as it is: its PDF copy, or the readable document.
    void showPreviewOfDocument(EmbeddedPdf found);

    std::unique_ptr<Prompts> prompts_;
    std::shared_ptr<const PrivateFolder> tempFolder_;
    void useTempFolder(std::shared_ptr<const PrivateFolder> folder);
    OpenedDocument document_;  // declared before the panes that refer to its text
    EditHistory history_;      // the party and attachment edits of document_.text
    bool expertMode_ = false;
    PdfPane* pdf_ = nullptr;
    DeclarationPanel* declarations_ = nullptr;
    UpdateRunner* updates_ = nullptr;
    // Released with the window's members, before the boxes it watches.
    std::unique_ptr<PartyBoxes> party_;
    TForm1Options options_;
    bool shown_ = false;
    QWidget* rightSide_ = nullptr;
    BackgroundWork background_;
    // What waits for the window's paint after an open (see afterFirstPaint).
    void startWorkAfterPaint();
    bool paintAwaited_ = false;
    std::vector<std::function<void()>> afterPaint_;
    BackgroundWork::Job afterPaintJob_ = 0;
    PaneSource paneSource_ = PaneSource::None;
    bool treeBehindText_ = false;  // the text was edited since document_.tree was parsed from it
    std::uint64_t readableGeneration_ = 0;  // counts the texts the readable document was asked for
    std::uint64_t readableDone_ = 0;        // the generation readablePdf_ was laid out for
    std::shared_ptr<const std::string> readablePdf_;  // the whole readable document
    std::shared_ptr<std::atomic<bool>> readableCancel_;  // the rendering running, if any
    QTimer* readableTimer_ = nullptr;
    // The checks: the panel, the pause after an edit and its job, the tree the
    // shown findings point into, and the newest check's number.
    ChecksPanel* checks_ = nullptr;
    QTimer* checkPause_ = nullptr;
    BackgroundWork::Job checkPauseJob_ = 0;
    std::shared_ptr<const XmlTree> checkedTree_;
    std::atomic<std::uint64_t> checkGeneration_{0};
    void startChecks(std::shared_ptr<const XmlTree> tree, std::string bytes);
    void showCheckVerdict();
    // Declared last, so destroyed first: it waits for a running check.
    std::unique_ptr<QThreadPool> checkPool_;
    // The comparison with the PDF copy: its section, the newest one's number
    // and the flag that gives up the one running. Its pool is declared after
    // the checks' one, so destroyed before it.
    void setupCompare();
    PdfComparePanel* compare_ = nullptr;
    std::atomic<std::uint64_t> compareGeneration_{0};
    std::shared_ptr<std::atomic<bool>> compareCancel_;
    std::unique_ptr<QThreadPool> comparePool_;
};

} // namespace kivora
