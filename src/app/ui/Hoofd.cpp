/*
 * Builds the main window, with tabs of document data on the left and the PDF pane on the right,
 * and runs it from construction to close. The constructor makes the widgets, lets the setup
 * methods wire them and ends with FormCreate, which prepares the folders; settings and a startup
 * document wait for the first show. Work handed to afterFirstPaint is queued until the window has
 * painted or a timer runs out, and background_ counts a job meanwhile. Open, Quit and closing the
 * window ask mayDiscardChanges first, and document_ is shared by the text view, the temporary PDF
 * and the closing steps.
 */
#include "app/ui/Hoofd.h"

#include "base/Files.h"
#include "base/Paths.h"
#include "base/PrivateFolder.h"
#include "app/ui/over.h"
#include "base/ui/Controls.h"
#include "base/ui/ElidedLabel.h"
#include "base/ui/StringGrid.h"
#include "documents/UblReader.h"
#include "documents/VatReader.h"
#include "documents/ui/DeclarationPanel.h"
#include "documents/ui/DocumentView.h"
#include "documents/ui/MemoView.h"
#include "documents/ui/XmlTreeModel.h"
#include "editing/ui/PartyBoxes.h"
#include "pdf/ui/PdfPane.h"
#include "update/ui/UpdateRunner.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>
#include <filesystem>

namespace kivora {

namespace {

// The key under which setLabelColour records an explicitly chosen colour and labelColour finds it
// again. The palette alone cannot tell a chosen colour from an inherited one.
const char* const kColourProperty = "kivoraFontColour";
// How long work queued by an open waits for the window to paint, at the most.
constexpr int kLongestPaintWaitMs = 500;
const char* const kNoTempFolder = "No private temporary folder could be made:";
const char* const kNoHomeFolder = "No home folder was found: the settings are not read or saved.";
const char* const kForeignConfigFolder =
    "The settings folder is not used: it belongs to another user, is a link, or others can write it.";

// The about window's picture: an invoice page with a magnifier, drawn here.
QPixmap aboutPicture() {
    QPixmap pm(220, 220);
    pm.fill(QColor(0, 0, 36));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 244, 250));
    p.drawRoundedRect(QRectF(40, 20, 120, 160), 8, 8);
    p.setBrush(skyBlue());
    p.drawRect(QRectF(40, 20, 120, 28));
    p.setBrush(QColor(150, 160, 180));
    // Six text lines, 16 pixels apart, from y = 62 to y = 62 + 5 * 16 = 142. Even ones are 90 wide
    // and odd ones 70, so that they look like ragged text.
    for (int k = 0; k < 6; ++k) p.drawRect(QRectF(54, 62 + k * 16, k % 2 ? 70 : 90, 6));
    p.setBrush(QColor(255, 128, 128));
    p.drawRect(QRectF(110, 158, 36, 10));
    p.setPen(QPen(QColor(0xA6, 0xCA, 0xF0), 10));
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawEllipse(QPointF(140, 140), 34, 34);
    p.setPen(QPen(QColor(0xA6, 0xCA, 0xF0), 14, Qt::SolidLine, Qt::RoundCap));
    // The handle starts at (166, 166), about 37 pixels from the lens centre. The ring's stroke
    // covers 29 to 39 pixels from that centre, so the two join without a gap.
    p.drawLine(QPointF(166, 166), QPointF(196, 196));
    return pm;
}

} // namespace

// The order of the steps matters: the menu and the tabs come first, then the right side, then the
// setup calls that use them, and FormCreate last.
TForm1::TForm1(std::unique_ptr<Prompts> prompts, TForm1Options options, QWidget* parent)
    : QMainWindow(parent), prompts_(std::move(prompts)), options_(std::move(options)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Veltra Kivora"));
    // Stays the first entry of the list, because DoUitgeverCheck takes the about box's picture
    // from there at the first show.
    ImageList1.append(aboutPicture());

    buildMenu();

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    setCentralWidget(central);
    auto* centralLayout = new QHBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);

    Splitter1 = new QSplitter(Qt::Horizontal, central);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(5);
    Splitter1->setOpaqueResize(false);  // dragged as a line
    Splitter1->setChildrenCollapsible(false);
    centralLayout->addWidget(Splitter1);

    // Splitter1 is the parent, and a QSplitter takes in its child widgets in the order they are
    // made. Panel1 therefore becomes pane 0 and rightSide_, made later, pane 1; the stretch
    // factors and sizes below rely on this.
    Panel1 = panel("Panel1", Splitter1, skyBlue());
    auto* left = new QVBoxLayout(Panel1);
    left->setContentsMargins(8, 4, 0, 5);
    left->setSpacing(4);
    PageControl1 = new QTabWidget(Panel1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    left->addWidget(PageControl1, 1);

    // The order of the addTab calls is the order of the tabs: Identity, Invoice, XML, Text,
    // VatDeclarations. Index 0, selected at the end, is therefore the Identity tab.
    buildIdentityTab();
    buildInvoiceTab();
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    auto* xmlLayout = new QVBoxLayout(TabSheet3);
    xmlLayout->setContentsMargins(2, 2, 2, 2);
    TreeView1 = new XmlTreeView(TabSheet3);
    xmlLayout->addWidget(TreeView1);
    PageControl1->addTab(TabSheet3, QStringLiteral("XML"));
    buildTextTab();
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    auto* vatLayout = new QVBoxLayout(TabSheet2);
    vatLayout->setContentsMargins(2, 2, 2, 2);
    // The grid sits in this tab but is handed to the DeclarationPanel further down, so it must be
    // made before that panel.
    auto* declarationsGrid = new StringGrid(QStringLiteral("StringGrid3"), kVatColumns, TabSheet2);
    declarationsGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    vatLayout->addWidget(declarationsGrid);
    PageControl1->addTab(TabSheet2, QStringLiteral("VatDeclarations"));
    // The tab must be added before it can be hidden, since setTabVisible needs its index. It keeps
    // its place among the tabs while it is not shown.
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet2), false);
    PageControl1->setCurrentIndex(0);

    Panel7 = panel("Panel7", Panel1, skyBlue());
    auto* status = new QHBoxLayout(Panel7);
    status->setContentsMargins(2, 2, 2, 2);
    L_UBLVersion = label("L_UBLVersion", QStringLiteral("UBL/PEPPOL version:"), Panel7);
    // The version and profile come from the document: shortened, never widening the window.
    Label10 = elidedLabel("Label10", QStringLiteral("-"), Panel7);
    L_Created = label("L_Created", QStringLiteral("Created with "), Panel7);
    Label32 = elidedLabel("Label32", QStringLiteral("-"), Panel7);
    setBold(Label10);
    setBold(Label32);
    status->addWidget(L_UBLVersion);
    status->addWidget(Label10);
    status->addSpacing(16);
    status->addWidget(L_Created);
    status->addWidget(Label32, 1);
    // Added without a stretch factor, while PageControl1 has 1: the status line keeps its own
    // height and the tabs take the rest.
    left->addWidget(Panel7);

    rightSide_ = new QWidget(Splitter1);
    rightSide_->setObjectName(QStringLiteral("rightSide"));
    auto* rightLayout = new QVBoxLayout(rightSide_);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    pdf_ = new PdfPane(*this, rightSide_);
    // The pane gets the same background_ object that afterFirstPaint registers its waiting job
    // with, so both kinds of work are counted in one place.
    pdf_->setBackgroundWork(&background_);
    pdf_->holdDrawingAhead(options_.holdWorkAfterPaint);
    rightLayout->addWidget(pdf_);
    // Covers the PDF pane while a VAT declaration is shown; kept out of the layout.
    declarations_ = new DeclarationPanel(*this, rightSide_, declarationsGrid);
    // Dragging the splitter resizes the right side without resizing the window. This filter
    // catches that case, which resizeEvent does not see.
    rightSide_->installEventFilter(this);
    updates_ = new UpdateRunner(*this, central);
    // A started installer closes the window by the ordinary route, so closeEvent still asks about
    // unsaved edits and may keep the window open.
    connect(updates_, &UpdateRunner::installerStarted, this, &QWidget::close);

    // Extra width goes to the PDF side when the window grows; the left pane keeps the width the
    // user gave it.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);

    // Must exist before the window is first shown, because DoUitgeverCheck writes into its fields
    // then.
    FormAbout = new TFormAbout(this);

    setupSettings();
    setupDocuments();
    setupPdfPane();
    setupEditing();
    setupReadable();
    setupChecks();
    setupCompare();
    // Connected here and not in buildMenu, which runs before updates_ has been made.
    connectHandler(MI_Updates, &TForm1::MI_UpdatesClick);
    setupDrop();

    // Design size: client area 1049 x 666 under the menu bar, splitter at 519, centred.
    resize(1049, 666 + menuBar()->sizeHint().height());
    // With a handle of 5 pixels the panes get 519 and 1049 - 519 - 5 = 525.
    Splitter1->setSizes({519, 1049 - 519 - Splitter1->handleWidth()});
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        move(avail.center() - QPoint(width() / 2, height() / 2));
    }

    // Comes last and puts Settings and RecentFiles back to their initial state, so a value stored
    // in them by an earlier step would be lost.
    FormCreate();
}

TForm1::~TForm1() {
    // A readable document still being laid out is not waited for.
    if (readableCancel_) readableCancel_->store(true);
    if (compareCancel_) compareCancel_->store(true);  // nor a comparison
}

// Turns a field number into its widget. The null entry at index 0 makes the index equal to the
// number in the name, so edit(5) is Edit5. Numbers outside 1 to 23, such as 0 or 24, give nullptr,
// which a caller with a computed number has to expect.
QLineEdit* TForm1::edit(int n) const {
    QLineEdit* const all[] = {nullptr, Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit10, Edit11,
                              Edit12, Edit13, Edit14, Edit15, Edit16, Edit17, Edit18, Edit19, Edit20, Edit21, Edit22,
                              Edit23};
    return n >= 1 && n <= 23 ? all[n] : nullptr;
}

// The one route from a menu action to its handler, which makes it run inside guard. With this
// window as the context object, Qt drops the connection when the window is destroyed.
void TForm1::connectHandler(QAction* action, void (TForm1::*handler)()) {
    connect(action, &QAction::triggered, this, [this, handler] { guard([&] { (this->*handler)(); }); });
}

void TForm1::buildMenu() {
    auto action = [this](QMenu* menu, const char* name, const QString& caption) {
        auto* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    MI_File = menuBar()->addMenu(QStringLiteral("&File"));
    MI_File->setObjectName(QStringLiteral("MI_File"));
    // A QMenu and the action that opens it are separate objects, so the name is set on both. The
    // other menus do the same.
    MI_File->menuAction()->setObjectName(QStringLiteral("MI_File"));
    MI_Open = action(MI_File, "MI_Open", QStringLiteral("&Open"));
    MI_Open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    MI_Recent = MI_File->addMenu(QStringLiteral("&Recent"));
    MI_Recent->setObjectName(QStringLiteral("MI_Recent"));
    MI_Recent->menuAction()->setObjectName(QStringLiteral("MI_Recent"));
    // Holds the addresses of the five members, so that the loop can fill them. Each entry starts
    // without text and hidden; k = 0 becomes MI_Recent1.
    QAction** recent[] = {&MI_Recent1, &MI_Recent2, &MI_Recent3, &MI_Recent4, &MI_Recent5};
    for (int k = 0; k < 5; ++k) {
        *recent[k] = MI_Recent->addAction(QString());
        (*recent[k])->setObjectName(QStringLiteral("MI_Recent%1").arg(k + 1));
        (*recent[k])->setVisible(false);
    }
    MI_File->addSeparator();
    MI_Save = action(MI_File, "MI_Save", QStringLiteral("&Save"));
    MI_Save->setVisible(false);
    MI_SaveAs = action(MI_File, "MI_SaveAs", QStringLiteral("Save &As"));
    MI_SaveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    MI_File->addSeparator();
    MI_Print = action(MI_File, "MI_Print", QStringLiteral("&Print ..."));
    MI_Print->setShortcut(QKeySequence::Print);
    // Print, export and close start disabled, since no document is open when the menu is built.
    MI_Print->setEnabled(false);
    MI_ExportPdf = action(MI_File, "MI_ExportPdf", QStringLiteral("&Export as PDF ..."));
    MI_ExportPdf->setEnabled(false);
    MI_File->addSeparator();
    MI_Close = action(MI_File, "MI_Close", QStringLiteral("&Close document"));
    MI_Close->setEnabled(false);
    MI_File->addSeparator();
    MI_Quit = action(MI_File, "MI_Quit", QStringLiteral("&Quit"));
    MI_Quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    MI_Configuration = menuBar()->addMenu(QStringLiteral("Configuration"));
    MI_Configuration->setObjectName(QStringLiteral("MI_Configuration"));
    MI_Configuration->menuAction()->setObjectName(QStringLiteral("MI_Configuration"));
    MI_Settings = action(MI_Configuration, "MI_Settings", QStringLiteral("Settings"));
    MI_Configuration->addSeparator();
    MI_Updates = action(MI_Configuration, "MI_Updates", QStringLiteral("Search for &updates"));
    MI_About = menuBar()->addAction(QStringLiteral("&About"));
    MI_About->setObjectName(QStringLiteral("MI_About"));

    connectHandler(MI_Open, &TForm1::MI_OpenClick);
    connectHandler(MI_Close, &TForm1::MI_CloseClick);
    connectHandler(MI_Print, &TForm1::MI_PrintClick);
    connectHandler(MI_ExportPdf, &TForm1::MI_ExportPdfClick);
    connectHandler(MI_Quit, &TForm1::MI_QuitClick);
    connectHandler(MI_About, &TForm1::MI_AboutClick);
}

// Builds the supplier and the customer frame with one loop over a table, so a change to the layout
// applies to both. The memo below them takes the height that is left.
void TForm1::buildIdentityTab() {
    TabPersoon = new QWidget;
    TabPersoon->setObjectName(QStringLiteral("TabPersoon"));
    auto* layout = new QVBoxLayout(TabPersoon);
    layout->setContentsMargins(4, 4, 4, 4);

    // The double pointers are addresses of the window's own members: the loop makes the widgets
    // and stores them through these, so the rest of the class can use them by name.
    struct Party {
        QFrame** frame;
        const char* frameName;
        QLabel** title;
        const char* titleName;
        const char* titleText;
        QLabel** name; QLabel** address; QLabel** country; QLabel** vat; QLabel** type;
        const char* suffix;
        int edits[7];  // name, street, postal zone, city, country, VAT, type
    };
    // The field numbers do not follow the order on screen. For the supplier, country is Edit20 and
    // type is Edit21, while VAT, which stands between them, is Edit5. Swapping two numbers would
    // put a value under the wrong label.
    const Party parties[] = {
        {&Panel3, "Panel3", &P_Supplier, "P_Supplier", "Supplier", &L_Name_Supplier, &L_Address_Supplier,
         &L_Country_Supplier, &L_VAT_Supplier, &L_Type_Supplier, "Supplier", {1, 2, 3, 4, 20, 5, 21}},
        {&Panel4, "Panel4", &P_Customer, "P_Customer", "Customer", &L_Name_Customer, &L_Address_Customer,
         &L_Country_Customer, &L_VAT_Customer, &L_Type_Customer, "Customer", {6, 7, 8, 9, 22, 10, 23}},
    };
    // Addresses of the members, not their values as in edit(), because the fields are only being
    // made here. makeEdit uses its number without a check: it must lie in 1 to 23, as index 0 is
    // null.
    QLineEdit** editSlots[] = {nullptr, &Edit1, &Edit2, &Edit3, &Edit4, &Edit5, &Edit6, &Edit7, &Edit8, &Edit9,
                               &Edit10, &Edit11, &Edit12, &Edit13, &Edit14, &Edit15, &Edit16, &Edit17, &Edit18,
                               &Edit19, &Edit20, &Edit21, &Edit22, &Edit23};
    auto makeEdit = [&](int n, QWidget* parent) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QStringLiteral("Edit%1").arg(n));
        *editSlots[n] = e;
        return e;
    };
    for (const Party& p : parties) {
        QFrame* frame = panel(p.frameName, TabPersoon, lightGrey());
        frame->setFrameShape(QFrame::Box);
        *p.frame = frame;
        auto* v = new QVBoxLayout(frame);
        v->setContentsMargins(0, 0, 0, 6);
        v->setSpacing(4);
        QLabel* title = titleLabel(p.titleName, QString::fromLatin1(p.titleText), frame);
        *p.title = title;
        v->addWidget(title);
        auto* g = new QGridLayout;
        g->setContentsMargins(8, 2, 8, 2);
        g->setHorizontalSpacing(6);
        g->setVerticalSpacing(3);
        const QString s = QString::fromLatin1(p.suffix);
        *p.name = label(nullptr, QStringLiteral("Name:"), frame);
        (*p.name)->setObjectName("L_Name_" + s);
        *p.address = label(nullptr, QStringLiteral("Address:"), frame);
        (*p.address)->setObjectName("L_Address_" + s);
        *p.country = label(nullptr, QStringLiteral("Country:"), frame);
        (*p.country)->setObjectName("L_Country_" + s);
        *p.vat = label(nullptr, QStringLiteral("VAT Number:"), frame);
        (*p.vat)->setObjectName("L_VAT_" + s);
        *p.type = label(nullptr, QStringLiteral("Type:"), frame);
        (*p.type)->setObjectName("L_Type_" + s);
        g->addWidget(*p.name, 0, 0);
        g->addWidget(makeEdit(p.edits[0], frame), 0, 1, 1, 2);
        g->addWidget(*p.address, 1, 0);
        g->addWidget(makeEdit(p.edits[1], frame), 1, 1, 1, 2);
        // Postal zone and city share a row: the zone has a fixed width in column 1 and the city
        // gets column 2, which stretches. The other fields span both columns, so their edges line
        // up.
        QLineEdit* postal = makeEdit(p.edits[2], frame);
        postal->setFixedWidth(80);
        g->addWidget(postal, 2, 1);
        g->addWidget(makeEdit(p.edits[3], frame), 2, 2);
        g->addWidget(*p.country, 3, 0);
        g->addWidget(makeEdit(p.edits[4], frame), 3, 1, 1, 2);
        g->addWidget(*p.vat, 4, 0);
        g->addWidget(makeEdit(p.edits[5], frame), 4, 1, 1, 2);
        g->addWidget(*p.type, 5, 0);
        g->addWidget(makeEdit(p.edits[6], frame), 5, 1, 1, 2);
        g->setColumnStretch(2, 1);
        v->addLayout(g);
        layout->addWidget(frame);
    }
    // Country and type are shown, not written back.
    for (QLineEdit* shownOnly : {Edit20, Edit21, Edit22, Edit23}) showReadOnly(shownOnly, true);

    LB_TaxCategory = label("LB_TaxCategory", QStringLiteral("-"), TabPersoon);
    setBold(LB_TaxCategory);
    layout->addWidget(LB_TaxCategory);
    L_UBLInfo = label("L_UBLInfo", QStringLiteral("UBL/PePPol information:"), TabPersoon);
    layout->addWidget(L_UBLInfo);
    Memo2 = new MemoView(TabPersoon);
    // A few lines at least: the window's minimum height fits a 600-pixel screen.
    Memo2->setMinimumHeight(40);
    layout->addWidget(Memo2, 1);
    PageControl1->addTab(TabPersoon, QStringLiteral("Identity"));
}

// Builds the invoice tab from top to bottom: the heading data, the amounts in two label and field
// pairs per row, the legend of tax category codes, and the grid of lines, which takes the
// remaining height.
void TForm1::buildInvoiceTab() {
    TabFactuur = new QWidget;
    TabFactuur->setObjectName(QStringLiteral("TabFactuur"));
    auto* outer = new QVBoxLayout(TabFactuur);
    outer->setContentsMargins(4, 4, 4, 4);
    QFrame* frame = panel("P_Invoice", TabFactuur, lightGrey());
    frame->setFrameShape(QFrame::Box);
    auto* v = new QVBoxLayout(frame);
    v->setContentsMargins(0, 0, 0, 4);
    Facturatiegegevens = titleLabel("Facturatiegegevens", QStringLiteral("INVOICE"), frame);
    v->addWidget(Facturatiegegevens);

    auto* g = new QGridLayout;
    g->setContentsMargins(8, 4, 8, 4);
    g->setVerticalSpacing(3);
    L_InvoiceNr = label("L_InvoiceNr", QStringLiteral("Invoice Number:"), frame);
    L_DateInvoice = label("L_DateInvoice", QStringLiteral("Date Invoice:"), frame);
    L_DateDue = label("L_DateDue", QStringLiteral("Date Due:"), frame);
    Label12 = label("Label12", QStringLiteral("-"), frame);
    Label14 = label("Label14", QStringLiteral("-"), frame);
    Label16 = label("Label16", QStringLiteral("-"), frame);
    for (QLabel* l : {Label12, Label14, Label16}) setBold(l);
    g->addWidget(L_InvoiceNr, 0, 0);
    g->addWidget(Label12, 0, 1, 1, 3);
    g->addWidget(L_DateInvoice, 1, 0);
    g->addWidget(Label14, 1, 1);
    g->addWidget(L_DateDue, 1, 2);
    g->addWidget(Label16, 1, 3);

    // Makes one label with a read-only field in the column to its right, returns the label and
    // stores the field through slot. The call for Edit12 with row 2 and column 2 puts the label in
    // column 2 and the field in column 3.
    auto amount = [&](const char* labelName, const char* caption, int editNumber, QLineEdit** slot, int row, int col) {
        QLabel* l = label(labelName, QString::fromLatin1(caption), frame);
        auto* e = new QLineEdit(frame);
        e->setObjectName(QStringLiteral("Edit%1").arg(editNumber));
        e->setReadOnly(true);
        *slot = e;
        g->addWidget(l, row, col);
        g->addWidget(e, row, col + 1);
        return l;
    };
    L_TotalExBTW = amount("L_TotalExBTW", "Total Excl. VAT", 11, &Edit11, 2, 0);
    L_TotalInBTW = amount("L_TotalInBTW", "Total Incl. VAT", 12, &Edit12, 2, 2);
    L_PrePaidAmount = amount("L_PrePaidAmount", "Pre Paid Amount:", 16, &Edit16, 3, 0);
    L_PayableAmount = amount("L_PayableAmount", "Payable Amount:", 14, &Edit14, 3, 2);
    L_PayableRounding = amount("L_PayableRounding", "Payable Rounding Amount:", 15, &Edit15, 4, 0);
    L_Discount = amount("L_Discount", "Discount:", 17, &Edit17, 4, 2);
    L_Fee = amount("L_Fee", "Fee:", 18, &Edit18, 5, 0);
    L_TotalExcl = amount("L_TotalExcl", "Total (Excl. VAT):", 19, &Edit19, 5, 2);
    L_TaxCat = label("L_TaxCat", QStringLiteral("TaxCategory - ID:"), frame);
    // Made apart from the amounts because it has a fixed small width and is not set to read-only
    // here.
    Edit13 = new QLineEdit(frame);
    Edit13->setObjectName(QStringLiteral("Edit13"));
    Edit13->setFixedWidth(48);
    g->addWidget(L_TaxCat, 6, 0);
    g->addWidget(Edit13, 6, 1, Qt::AlignLeft);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    v->addLayout(g);

    auto* legend = new QGridLayout;
    legend->setContentsMargins(8, 0, 8, 4);
    legend->setVerticalSpacing(0);
    struct Row { QLabel** code; const char* codeName; const char* codeText; QLabel** text; const char* textName; const char* textText; };
    const Row rows[] = {
        {&L_S, "L_S", "S -", &L_idS, "L_idS", "Standard high rate"},
        {&L_B, "L_B", "B -", &L_idB, "L_idB", "Reverse charge"},
        {&L_G, "L_G", "G -", &L_idG, "L_idG", "Export"},
        {&L_E, "L_E", "E -", &L_idE, "L_idE", "Exempt"},
        {&L_AA, "L_AA", "AA -", &L_idAA, "L_idAA", "Standard low rate"},
        {&L_Z, "L_Z", "Z -", &L_idZ, "L_idZ", "Not subject to VAT - 0%"},
    };
    int k = 0;
    for (const Row& r : rows) {
        *r.code = label(r.codeName, QString::fromLatin1(r.codeText), frame);
        *r.text = label(r.textName, QString::fromLatin1(r.textText), frame);
        // Fills the legend downwards, three codes to a pair of columns. For k = 4, the AA row, the
        // cell is row 4 % 3 = 1 and column (4 / 3) * 2 = 2, with its text in column 3.
        legend->addWidget(*r.code, k % 3, (k / 3) * 2);
        legend->addWidget(*r.text, k % 3, (k / 3) * 2 + 1);
        ++k;
    }
    legend->setColumnStretch(3, 1);
    v->addLayout(legend);

    SG_InvoiceLines = new StringGrid(QStringLiteral("SG_InvoiceLines"), 14, frame);
    QStringList titles;
    // The size is passed along because a string_view need not end in a null character.
    for (std::string_view t : kInvoiceLineColumnTitles) titles << QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
    SG_InvoiceLines->setTitles(titles);
    SG_InvoiceLines->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->addWidget(SG_InvoiceLines, 1);
    outer->addWidget(frame);
    PageControl1->addTab(TabFactuur, QStringLiteral("Invoice"));
}

// Builds the text tab: the mode button above, the document's text in the middle with all the spare
// height, and the wrap box below.
void TForm1::buildTextTab() {
    TabText = new QWidget;
    TabText->setObjectName(QStringLiteral("TabText"));
    auto* v = new QVBoxLayout(TabText);
    v->setContentsMargins(2, 2, 2, 2);
    SB_ExpertMode = new QToolButton(TabText);
    SB_ExpertMode->setObjectName(QStringLiteral("SB_ExpertMode"));
    SB_ExpertMode->setText(QStringLiteral("Export MODE: OFF"));
    SB_ExpertMode->setAutoRaise(true);
    setBold(SB_ExpertMode);
    QPalette bp = SB_ExpertMode->palette();
    // The grey caption goes with the OFF state that the button starts in.
    bp.setColor(QPalette::ButtonText, Qt::gray);
    SB_ExpertMode->setPalette(bp);
    v->addWidget(SB_ExpertMode, 0, Qt::AlignLeft);
    Memo1 = new DocumentView(TabText);
    // The view gets the address of document_.text while no document is open yet. The string object
    // must therefore stay where it is for as long as the view uses it; a new document has to
    // change its contents, not replace the object.
    Memo1->setDocumentText(&document_.text);
    // Vertaal is called each time the view asks for a text, so the answer follows the language in
    // force at that moment and not the one at construction.
    Memo1->setTranslator([this](const char* text) { return QString::fromStdString(Vertaal(text)); });
    v->addWidget(Memo1, 1);
    CB_Wordwrap = new QCheckBox(QStringLiteral("No wordwrap"), TabText);
    CB_Wordwrap->setObjectName(QStringLiteral("CB_Wordwrap"));
    // The box is worded as a negative: checked, as it starts, stands for lines that are not
    // wrapped.
    CB_Wordwrap->setChecked(true);
    v->addWidget(CB_Wordwrap);
    PageControl1->addTab(TabText, QStringLiteral("Text"));
}

// Places the two widgets that no layout manages. The pointers are tested because a resize can
// arrive while the constructor is still busy; pdf_ needs no test, as it is made before
// declarations_. Centring uses whole pixels: a centre 1049 wide and a panel 300 wide give x = 749
// / 2 = 374.
void TForm1::placeOverlays() {
    if (declarations_) declarations_->setGeometry(pdf_->geometry());
    if (QWidget* c = centralWidget(); c && updates_)
        Panel8()->move((c->width() - Panel8()->width()) / 2, (c->height() - Panel8()->height()) / 2);
    if (declarations_) declarations_->raise();
    if (updates_) Panel8()->raise();
}

// A LayoutRequest counts as well as a resize, because the PDF pane can get a new place while the
// right side keeps its size. The event is only watched: it goes on to its receiver as usual.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == rightSide_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        placeOverlays();
    return QMainWindow::eventFilter(watched, event);
}

// Panel8 is centred on the whole central widget and not on the right side, so the window's own
// size matters too. The base class goes first.
void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    placeOverlays();
}

// ---- start and stop ----

void TForm1::FormCreate() {
    // Two folders are prepared from here on, independently of each other. If either fails, the
    // user gets an error box, its path is left empty and the program still starts.
    AppDir = appDir();
    try {
        // Must precede the clean-up, which works through tempFolder_. An exception from the
        // clean-up ends in the same catch as a failed open, and then the folder is given up as
        // well.
        useTempFolder(std::make_shared<const PrivateFolder>(openPrivateTempFolder()));
        // What a crash or a kill left behind: our own files, a day old or more.
        tempFolder_->removeLeftovers(
            [](std::string_view name) { return isTemporaryPdfName(name) || isUpdateFileName(name); },
            std::chrono::hours(24));
    } catch (const std::exception& e) {
        // Without a private folder nothing is written for other programs, and
        // never into a shared folder.
        prompts_->error(Vertaal(kNoTempFolder) + "\r" + e.what());
        useTempFolder(nullptr);
    }
    ConfigDir = configDirFor(executableBaseName());
    // When settings are not to be kept, the folder is neither made nor checked, and no error about
    // it can appear.
    if (options_.persistSettings) {
        try {
            // Thrown only to reach the catch below, so that a missing home folder, a failed
            // creation and a folder that is not ours all end the same way: one message and an
            // empty ConfigDir.
            if (ConfigDir.empty()) throw std::runtime_error(Vertaal(kNoHomeFolder));
            createFolder(ConfigDir);
            // A folder someone else planted (or can write) holds nothing we read or write.
            if (!isOwnFolder(ConfigDir)) throw std::runtime_error(Vertaal(kForeignConfigFolder) + "\r" + ConfigDir);
        } catch (const std::exception& e) {
            prompts_->error(e.what());
            ConfigDir.clear();  // the program goes on without its settings
        }
    }
    for (auto& r : RecentFiles) r.clear();
    Settings = TSettings{};
}

// The folder is opened before useTempFolder is entered, so if opening throws, the folder in use
// until then stays in force.
void TForm1::useTempDir(const std::string& folder) {
    useTempFolder(std::make_shared<const PrivateFolder>(PrivateFolder::open(folder)));
}

// Keeps TempDir, tempFolder_ and the document's temporary PDF pointing at the same folder; change
// the folder through here and not one by one. A null folder is allowed and leaves TempDir empty.
void TForm1::useTempFolder(std::shared_ptr<const PrivateFolder> folder) {
    TempDir = folder ? folder->path() : std::string();
    tempFolder_ = folder;
    // The pointer is moved from here, so this must stay the last use of folder: the lines above
    // would otherwise find it null.
    useTempPdf(document_, std::move(folder), "Temp.PDF");
}

// Runs the work at once, inside this call, when no paint is awaited; otherwise it is queued and
// runs later. A caller must cope with both, and whatever the function captures must live until
// then.
void TForm1::afterFirstPaint(std::function<void()> start) {
    if (!paintAwaited_) {
        start();
        return;
    }
    afterPaint_.push_back(std::move(start));
    // One job and one fallback timer serve the whole queue. A job number other than 0 means that
    // both are already set, so later callers only add their work.
    if (afterPaintJob_) return;
    afterPaintJob_ = background_.started(QStringLiteral("Waiting for the window to paint"));
    // A window that is not shown never paints: its work starts at the next
    // turn of the event loop. One that is shown but hidden from sight (minimised,
    // covered) may not paint either: its work starts a moment later all the same.
    if (!isVisible()) QTimer::singleShot(0, this, [this] { startWorkAfterPaint(); });
    else QTimer::singleShot(kLongestPaintWaitMs, this, [this] { startWorkAfterPaint(); });
}

void TForm1::startWorkAfterPaint() {
    // Both a paint and the fallback timer can lead here, so a second call must do no harm: it
    // finds no paint awaited and an empty queue, and returns. With holdWorkAfterPaint set, the
    // queue stays as it is.
    if (options_.holdWorkAfterPaint || (!paintAwaited_ && afterPaint_.empty())) return;
    paintAwaited_ = false;
    // The queue is taken over and the flag cleared before anything runs. Work that calls
    // afterFirstPaint itself is then started directly, and does not add to the vector being
    // walked.
    std::vector<std::function<void()>> starts = std::exchange(afterPaint_, {});
    for (auto& start : starts) guard([&] { start(); });
    // Finished after the work has registered its own jobs: never idle in between.
    if (afterPaintJob_) background_.finished(std::exchange(afterPaintJob_, 0));
}

bool TForm1::event(QEvent* event) {
    // The base class does the painting while it handles UpdateRequest, so it has to run before the
    // test below. Several such events may each set a timer; the first to fire does the work and
    // the others find nothing left.
    const bool handled = QMainWindow::event(event);
    // The window has just painted what changed: queued work may start, at the
    // next turn of the event loop so that the painted frame goes out first.
    if (event->type() == QEvent::UpdateRequest && paintAwaited_)
        QTimer::singleShot(0, this, [this] { startWorkAfterPaint(); });
    return handled;
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    placeOverlays();
    if (!shown_) {
        // Show events come again whenever the window is hidden and shown. The flag is set before
        // FormShow, so a show event that arrives during that call cannot start it a second time.
        shown_ = true;
        guard([this] { FormShow(); });
    }
}

// The order counts: the stored settings are read first, then a language given in the options
// replaces the stored one, and only then are the texts and the recent files menu made.
void TForm1::FormShow() {
    DoUitgeverCheck();
    if (settingsKept()) guard([this] { LoadSettings(); });
    if (!options_.language.empty()) Settings.Language = options_.language;
    // The captions are built in English, so only another language needs the form translated.
    if (Settings.Language != "EN") VertaalForm();
    else nameForScreenReaders();
    Recente_MaakMenu();
    if (options_.startupArgument) {
        // An argument that names nothing is ignored; anything else opens, or
        // the error box says why it does not (a pipe, a device, a folder).
        std::error_code ec;
        // With an error code, exists() does not throw: a path that cannot be examined gives false
        // and is passed over like one that names nothing.
        if (std::filesystem::exists(*options_.startupArgument, ec)) openDocument(*options_.startupArgument);
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Unsaved edits are only thrown away on the user's Yes; No keeps the window open.
    if (!mayDiscardChanges()) {
        event->ignore();
        return;
    }
    // Reached only after the user has agreed or there was nothing to lose. An ignored event
    // returns earlier, so the settings, the PDF and the temporary file are untouched when the
    // window stays open.
    FormClose();
    QMainWindow::closeEvent(event);
}

void TForm1::FormClose() {
    if (settingsKept()) guard([this] { SaveSettings(); });
    // The pane lets go of its document before the temporary file is deleted, since some platforms
    // refuse to delete a file that is still open.
    releasePdfDocument();
    deleteTempPdf(document_);
}

void TForm1::DoUitgeverCheck() {
    // The publisher's name is joined to the text by the compiler, so the macro must expand to a
    // plain string literal; the same holds for the URL.
    FormAbout->Label4->setText(QStringLiteral("Kivora is a tool made available to you by  " KIVORA_PUBLISHER_NAME "."));
    FormAbout->PublisherURL = QStringLiteral(KIVORA_PUBLISHER_URL);
    // first() may not be called on an empty list, hence the test; without a picture the box keeps
    // its image as it was.
    if (!ImageList1.isEmpty()) FormAbout->Image1->setPixmap(ImageList1.first());
}

// exec() returns only when the box is closed. The same FormAbout object is shown each time, so
// what DoUitgeverCheck filled in stays.
void TForm1::MI_AboutClick() { FormAbout->exec(); }



void TForm1::MI_QuitClick() {
    // Asked before the document is emptied; once agreed, closing asks no more.
    if (!mayDiscardChanges()) return;
    document_.changed = false;
    LeegmakenenSluitenUBL();
    close();
}

// ---- opening ----

void TForm1::MI_OpenClick() {
    // Asked before a file is picked: No keeps the edits and shows no dialog.
    if (!mayDiscardChanges()) return;
    const auto chosen = prompts_->chooseOpenFile(Vertaal("Open"), std::string());
    // A cancelled dialog gives no value, and the open document is left as it is.
    if (!chosen) return;
    BusyCursor busy;
    // Lets the closed file dialog disappear and the window repaint before the opening keeps the
    // event loop busy. The busy cursor lasts until this method returns.
    QApplication::processEvents();
    openAgreed(*chosen);
}

void TForm1::MI_CloseClick() { LeegmakenenSluitenUBL(); }

// ---- colours ----

void TForm1::setLabelColour(QLabel* label, std::optional<QColor> colour) {
    QPalette pal = label->palette();
    // The fallback is read from the window's palette and not the label's, which may still hold the
    // colour being taken away.
    pal.setColor(QPalette::WindowText, colour ? *colour : palette().color(QPalette::WindowText));
    label->setPalette(pal);
    label->setProperty(kColourProperty, colour ? QVariant(*colour) : QVariant());
}

// Gives a colour only if setLabelColour set one. A label in the ordinary text colour gives
// nullopt, so passing the result back to setLabelColour restores either state.
std::optional<QColor> TForm1::labelColour(const QLabel* label) {
    const QVariant v = label->property(kColourProperty);
    if (!v.isValid()) return std::nullopt;
    return v.value<QColor>();
}

void TForm1::setPanelColour(const QColor& colour) {
    // The casts give the list one element type, which the loop needs because the panels need not
    // share a class.
    for (QWidget* w : {static_cast<QWidget*>(Panel1), static_cast<QWidget*>(Panel22()), static_cast<QWidget*>(pnlHolder())}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, colour);
        w->setPalette(pal);
    }
}

// Reading Panel1 alone is enough as long as the three panels are coloured together through
// setPanelColour.
QColor TForm1::panelColour() const { return Panel1->palette().color(QPalette::Window); }

} // namespace kivora
