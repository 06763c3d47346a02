// Main window: settings file, recent list and interface translation.
#include "app/Settings.h"
#include "app/ui/Hoofd.h"
#include "app/ui/config.h"
#include "base/ui/Controls.h"
#include "base/ui/StringGrid.h"
#include "documents/ui/DocumentView.h"
#include "documents/ui/MemoView.h"
#include "pdf/ui/PdfSurfaceWidget.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLibraryInfo>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTabWidget>
#include <QToolButton>
#include <QTranslator>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <span>

namespace kivora {

namespace {

// A menu caption shows "&" as a mnemonic mark; a path shows it as itself.
QString menuCaption(const std::string& path) {
    QString caption = fromUtf8(path);
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return caption;
}

} // namespace

void TForm1::setupSettings() {
    FormConfig = new TFormConfig(this);
    connectHandler(MI_Settings, &TForm1::MI_SettingsClick);
    connectHandler(MI_Recent1, &TForm1::MI_Recent1Click);
    connectHandler(MI_Recent2, &TForm1::MI_Recent2Click);
    connectHandler(MI_Recent3, &TForm1::MI_Recent3Click);
    connectHandler(MI_Recent4, &TForm1::MI_Recent4Click);
    connectHandler(MI_Recent5, &TForm1::MI_Recent5Click);
}

// ---- translation ----

std::string TForm1::Vertaal(const std::string& text) { return translator.translate(AppDir, Settings.Language, text); }

void TForm1::VertaalForm() {
    auto t = [this](const char* source, const char* suffix = "") { return fromUtf8(Vertaal(source) + suffix); };
    MI_File->setTitle(t("&File"));
    MI_Open->setText(t("&Open"));
    MI_Recent->setTitle(t("&Recent"));
    MI_Save->setText(t("&Save"));
    MI_SaveAs->setText(t("Save &As"));
    MI_Close->setText(t("&Close document"));
    MI_Print->setText(t("&Print ..."));
    MI_ExportPdf->setText(t("&Export as PDF ..."));
    MI_Quit->setText(t("&Quit"));
    translateEditMenu();
    MI_Configuration->setTitle(t("Configuration"));
    MI_Settings->setText(t("Settings"));
    MI_Updates->setText(t("Search for &updates"));
    MI_About->setText(t("&About"));
    PageControl1->setTabText(PageControl1->indexOf(TabPersoon), t("Identity"));
    PageControl1->setTabText(PageControl1->indexOf(TabFactuur), t("Invoice"));
    PageControl1->setTabText(PageControl1->indexOf(TabText), t("Text"));
    L_Name_Supplier->setText(t("Name", ":"));
    L_Name_Customer->setText(t("Name", ":"));
    L_Address_Supplier->setText(t("Address", ":"));
    L_Address_Customer->setText(t("Address", ":"));
    L_Country_Supplier->setText(t("Country", ":"));
    L_Country_Customer->setText(t("Country", ":"));
    L_VAT_Supplier->setText(t("VAT Number", ":"));
    L_VAT_Customer->setText(t("VAT Number", ":"));
    P_Supplier->setText(t("Supplier"));
    P_Customer->setText(t("Customer"));
    L_UBLInfo->setText(t("UBL/PePPol information", ":"));
    L_UBLVersion->setText(t("UBL/PEPPOL version", ":"));
    L_Created->setText(t("Created with", " "));
    L_InvoiceNr->setText(t("Invoice Number", ":"));
    L_DateInvoice->setText(t("Date Invoice", ":"));
    L_DateDue->setText(t("Date Due", ":"));
    L_TotalExBTW->setText(t("Total Excl. VAT"));
    L_TotalInBTW->setText(t("Total Incl. VAT"));
    L_TaxCat->setText(t("TaxCategory - ID", ":"));
    L_Discount->setText(t("Discount", ":"));
    L_Fee->setText(t("Fee", ":"));
    L_PrePaidAmount->setText(t("Pre Paid Amount", ":"));
    L_PayableAmount->setText(t("Payable Amount", ":"));
    L_PayableRounding->setText(t("Payable Rounding Amount", ":"));
    L_TotalExcl->setText(t("Total (Excl. VAT)", ":"));
    L_idS->setText(t("Standard high rate"));
    L_idB->setText(t("Reverse charge"));
    L_idG->setText(t("Export"));
    L_idE->setText(t("Exempt"));
    L_idAA->setText(t("Standard low rate"));
    L_idZ->setText(t("Not subject to VAT - 0%"));
    SG_InvoiceLines->setCells(4, 0, t("TVA"));
    SG_InvoiceLines->setCells(9, 0, t("Description"));
    SG_InvoiceLines->setCells(10, 0, t("Name"));
    SG_InvoiceLines->setCells(12, 0, t("Base Price"));
    SG_InvoiceLines->setCells(13, 0, t("Base #"));
    CB_Wordwrap->setText(t("No wordwrap"));
    translateChecks();
    // Expert mode is on exactly while the raw-text view accepts typing.
    const bool expert = !Memo1->isReadOnly();
    SB_ExpertMode->setText(fromUtf8(Vertaal("Expert MODE") + ": " + Vertaal(expert ? "ON" : "OFF")));
    SB_OpenPDF()->setToolTip(t("Open PDF in the default PDF viewer"));
    SB_Print()->setToolTip(t("Print"));
    SB_PdfCopy()->setText(t("PDF copy"));
    SB_FromData()->setText(t("From the data"));
    SB_ReplacePDF()->setToolTip(t("Replace PDF in UBL-document with another PDF"));
    SB_RemovePDF()->setToolTip(t("Remove PDF from UBL-document"));
    SB_ExtractPDF()->setToolTip(t("Extract and save the PDF as ..."));
    sbFirst()->setToolTip(t("First page"));
    sbPrior()->setToolTip(t("Previous page"));
    sbNext()->setToolTip(t("Next page"));
    sbLast()->setToolTip(t("Last page"));
    SB_Print()->setToolTip(t("Print"));
    nameForScreenReaders();
    useQtTranslation();
}

// The names a screen reader gives the views that paint their own text, and
// every tool button's name: its hint.
void TForm1::nameForScreenReaders() {
    Memo1->setAccessibleName(fromUtf8(Vertaal("Document text")));
    Memo2->setAccessibleName(fromUtf8(Vertaal("Information")));
    vsPDF()->setAccessibleName(fromUtf8(Vertaal("PDF page")));
    nameToolButtonsByHint();
}

// Qt's own texts (the Yes/No buttons, the file dialogs) in the chosen
// language, from Qt's translations (qtbase_xx.qm) beside ours; none for EN.
void TForm1::useQtTranslation() {
    if (qtTranslator_) {
        QCoreApplication::removeTranslator(qtTranslator_.get());
        qtTranslator_.reset();
    }
    if (Settings.Language == "EN" || Settings.Language.size() != 2) return;
    auto translator = std::make_unique<QTranslator>();
    const QString name = QStringLiteral("qtbase_") + fromUtf8(Settings.Language).toLower();
    if (!translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return;
    QCoreApplication::installTranslator(translator.get());
    qtTranslator_ = std::move(translator);
}

// A screen reader names a tool button by its hint, as a sighted user reads it.
void TForm1::nameToolButtonsByHint() {
    for (QToolButton* button : findChildren<QToolButton*>())
        if (!button->toolTip().isEmpty()) button->setAccessibleName(button->toolTip());
}

void TForm1::MI_SettingsClick() {
    const std::string remembered = Settings.Language;
    FormConfig->exec();
    if (Settings.Language != remembered) {
        translator.clearCache();
        VertaalForm();
        // The readable document is written in the interface language: laid out again.
        forgetReadable();
        if (paneSource_ == PaneSource::Rendered) showReadable();
    }
}

// ---- settings file ----

int TForm1::splitterLeft() const {
    const QSplitterHandle* handle = Splitter1->handle(1);
    return Splitter1->mapTo(this, QPoint(handle ? handle->geometry().x() : 0, 0)).x();
}

void TForm1::setSplitterLeft(int x) {
    // Lay the window out at its current size first, so the splitter has its final width.
    if (layout()) layout()->activate();
    if (centralWidget() && centralWidget()->layout()) centralWidget()->layout()->activate();
    const int left = std::max(0, x - Splitter1->mapTo(this, QPoint(0, 0)).x());
    const int right = std::max(0, Splitter1->width() - left - Splitter1->handleWidth());
    Splitter1->setSizes({left, right});
}

void TForm1::LoadSettings() {
    const std::optional<StoredSettings> stored = readSettingsFile(ConfigDir + kSettingsFileName);
    if (!stored) return;

    const QScreen* primary = QGuiApplication::primaryScreen();
    const QRect screen = primary ? primary->geometry() : QRect(0, 0, 800, 600);
    const int left = stored->left.value_or(10);
    const int top = stored->top.value_or(10);
    int width = stored->width.value_or(screen.width() - 20);
    int height = stored->height.value_or(screen.height() - 20);
    // A size far beyond all screens together (a damaged file) would cost memory
    // for every picture of the window: keep it within twice the desktop.
    const QRect desktop = primary ? primary->virtualGeometry() : screen;
    width = std::min(width, 2 * desktop.width());
    height = std::min(height, 2 * desktop.height());
    // The position is the window's own area, not its frame: frame sizes are
    // only known once a window manager has framed the window, and mixing the two
    // moved the window by its title bar on every start.
    setGeometry(left, top, width, height);

    // A window that would lie wholly outside every screen (a monitor that was
    // unplugged) comes back onto the primary screen.
    if (primary && QGuiApplication::platformName() != QLatin1String("offscreen")) {
        const QRect wanted(left, top, std::max(width, 1), std::max(height, 1));
        const auto screens = QGuiApplication::screens();
        const bool visible = std::any_of(screens.begin(), screens.end(),
                                         [&](const QScreen* s) { return s->geometry().intersects(wanted); });
        if (!visible) move(primary->availableGeometry().topLeft() + QPoint(10, 10));
    }

    setSplitterLeft(stored->splitter.value_or(halfRoundedToEven(width)));

    const QString zoom = fromUtf8(stored->zoom);
    const int item = cbZoom()->findText(zoom, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (item >= 0) cbZoom()->setCurrentIndex(item);
    else if (zoom.isEmpty()) cbZoom()->setCurrentIndex(-1);  // no selection: the page is fitted

    for (std::size_t i = 0; i < stored->recent.size(); ++i)
        if (stored->recent[i]) RecentFiles[i] = *stored->recent[i];
    if (stored->language) Settings.Language = *stored->language;
}

void TForm1::SaveSettings() {
    SettingsToSave s;
    s.left = geometry().x();
    s.top = geometry().y();
    s.width = width();
    s.height = height();
    s.splitter = splitterLeft();
    s.zoom = cbZoom()->currentText().toStdString();
    for (std::size_t i = 0; i < s.recent.size(); ++i) s.recent[i] = RecentFiles[i];
    s.language = Settings.Language;
    writeSettingsFile(ConfigDir + kSettingsFileName, s);
}

// ---- recent documents ----

void TForm1::Recente_VoegToe(const std::string& path) { addRecentFile(std::span<std::string, 5>(RecentFiles), path); }

void TForm1::Recente_MaakMenu() {
    QAction* const items[] = {MI_Recent1, MI_Recent2, MI_Recent3, MI_Recent4, MI_Recent5};
    // An entry once shown stays shown: the list never shrinks.
    for (int i = 0; i < 5; ++i)
        if (!RecentFiles[i].empty()) items[i]->setVisible(true);
    for (int i = 0; i < 5; ++i) {
        items[i]->setText(menuCaption(RecentFiles[i]));
        items[i]->setData(QByteArray::fromStdString(RecentFiles[i]));
    }
}

void TForm1::MI_Recent1Click() { openRecent(MI_Recent1); }
void TForm1::MI_Recent2Click() { openRecent(MI_Recent2); }
void TForm1::MI_Recent3Click() { openRecent(MI_Recent3); }
void TForm1::MI_Recent4Click() { openRecent(MI_Recent4); }
void TForm1::MI_Recent5Click() { openRecent(MI_Recent5); }

// MI_Recent1Click … MI_Recent5Click: open the entry's document, or say it is gone.
void TForm1::openRecent(const QAction* item) {
    std::optional<BusyCursor> busy(std::in_place);
    QApplication::processEvents();
    const QByteArray stored = item->data().toByteArray();
    const std::string path(stored.constData(), static_cast<std::size_t>(stored.size()));
    std::error_code ec;
    // A path with a NUL byte would name another file than the one shown.
    const bool exists = path.find('\0') == std::string::npos && std::filesystem::exists(path, ec);
    if (exists) {
        openDocument(path);
        return;
    }
    document_.path = path;
    busy.reset();
    prompts().information(path + " " + Vertaal("not found."));
}

} // namespace kivora
