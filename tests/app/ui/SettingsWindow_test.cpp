// The settings file, the recent list and the interface language in the real window.
#include "app/Settings.h"
#include "app/Translation.h"
#include "app/ui/Hoofd.h"
#include "base/ui/StringGrid.h"
#include "app/ui/config.h"
#include "checks/ui/ChecksPanel.h"
#include "documents/ui/DocumentView.h"
#include "documents/ui/MemoView.h"
#include "pdf/ui/PdfSurfaceWidget.h"
#include "base/Files.h"
#include "base/Paths.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include "../../TestFiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace kivora;
namespace fs = std::filesystem;

namespace {

// Two levels above the fixtures folder, so /repo/tests/fixtures gives /repo. The shipped language
// files are read from its "local" folder.
const fs::path kProgramDir = fs::path(KIVORA_FIXTURES).parent_path().parent_path();

// Converts to UTF-8, so captions such as "Français" compare directly with std::string settings and
// file contents, and gtest prints them legibly on failure.
std::string q(const QString& s) { return s.toStdString(); }

// Gives each test a program folder and a settings folder of its own below dir_. makeForm() builds
// a window on them, chooseLanguage() works its settings window, and settingsFileBytes() shows what
// closing wrote.
class SettingsWindowTest : public kivora::testing::TempFolderTest {
protected:
    SettingsWindowTest() : TempFolderTest("settings-window") {}
    void SetUp() override {
        // The base class goes first because everything below is created inside its dir_.
        TempFolderTest::SetUp();
        fs::create_directories(dir_ / "program" / "local");
        // Only these three languages have a file here. English has none, and a code such as IT
        // counts as a language without a file.
        for (const char* code : {"NL", "FR", "DE"})
            fs::copy_file(kProgramDir / "local" / (std::string("Kivora.") + code),
                          dir_ / "program" / "local" / (std::string("Kivora.") + code));
        // Windows that keep their settings keep them here, never in the user's folder.
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // The value is copied before setenv() changes it, since the pointer from getenv() may not
        // survive that. An unset variable is kept apart from an empty one, so TearDown() can
        // restore either.
        oldConfigHome_ = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    }
    void TearDown() override {
        // The window goes first, while its folders and XDG_CONFIG_HOME are still in place. Only
        // then are the variable and the temporary folder put back.
        form_.reset();
        if (oldConfigHome_) ::setenv("XDG_CONFIG_HOME", oldConfigHome_->c_str(), 1);
        else ::unsetenv("XDG_CONFIG_HOME");
        TempFolderTest::TearDown();
    }

    // The window over a program folder with the shipped language files; shown
    // when `settingsFile` is given (written first) or `show` is set.
    TForm1& makeForm(bool persist, std::optional<std::string> settingsFile = std::nullopt, bool show = true) {
        auto p = std::make_unique<ScriptedPrompts>();
        // The window takes over the prompts, so this raw pointer is good only as long as form_
        // holds that window. After form_.reset(), prompts_ must not be used until the next
        // makeForm().
        prompts_ = p.get();
        TForm1Options o;
        o.persistSettings = persist;
        // The new window is built before an earlier one still in form_ is destroyed. Tests that
        // need the old one gone first call form_.reset() themselves.
        form_ = std::make_unique<TForm1>(std::move(p), o);
        // Set before show(), because the first showing already translates the captions with the
        // files found here. The trailing slash matters, as file names are appended directly.
        form_->AppDir = (dir_ / "program").string() + "/";
        // Written after the window is built, since ConfigDir is its member, and before it is
        // shown, so that the settings are there for the first showing. Binary mode leaves the line
        // ends as the test gives them.
        if (settingsFile) std::ofstream(form_->ConfigDir + kSettingsFileName, std::ios::binary) << *settingsFile;
        if (show) {
            form_->show();
            QApplication::processEvents();
        }
        return *form_;
    }

    std::string settingsFileBytes() const { return readFileBytes(form_->ConfigDir + kSettingsFileName); }

    // Opens the settings window from the menu, chooses `item` as a user would and closes it.
    void chooseLanguage(const QString& item) {
        TFormConfig* config = form_->FormConfig;
        // Queued before the menu item is triggered, because trigger() returns only once the
        // settings window is closed. The timer then fires inside that window's event loop and does
        // the choosing there.
        QTimer::singleShot(0, config, [this, config, item] {
            shownItems_.clear();
            for (int i = 0; i < config->CB_Language->count(); ++i) shownItems_ << config->CB_Language->itemText(i);
            // Read before anything is chosen, so it tells which language the window offered as the
            // current one.
            preselected_ = config->CB_Language->currentText();
            const int index = config->CB_Language->findText(item);
            config->CB_Language->setCurrentIndex(index);
            // Setting the index from code does not emit activated(), which a combo box sends only
            // for a user's choice. It is therefore emitted here, or the language would not change.
            emit config->CB_Language->activated(index);
            config->close();
        });
        form_->MI_Settings->trigger();
    }

    std::optional<std::string> oldConfigHome_;
    std::unique_ptr<TForm1> form_;
    ScriptedPrompts* prompts_ = nullptr;
    QStringList shownItems_;
    QString preselected_;
};

// Every target the re-captioning sets, with its English source text and suffix.
struct Target {
    // Used only in failure messages, to tell which row of the table went wrong.
    const char* name;
    // Takes the window as an argument and reads it at each call, so one table serves before and
    // after every language change.
    std::function<QString(const TForm1&)> get;
    // The English text is also the key that is looked up in the language files, so it has to match
    // exactly, including any "&".
    const char* source;
    // Added after translation and not part of the key: "Country" is looked up, and in Dutch "Land"
    // with ":" becomes "Land:".
    const char* suffix;
};

std::vector<Target> targets() {
    // These helpers turn a member pointer into a getter. The getter captures it by value, because
    // the helper's parameter is gone by the time the getter runs. Tabs are found through their
    // page, so their order does not matter.
    auto tab = [](QWidget* TForm1::*page) {
        return [page](const TForm1& f) { return f.PageControl1->tabText(f.PageControl1->indexOf(f.*page)); };
    };
    auto label = [](QLabel* TForm1::*l) { return [l](const TForm1& f) { return (f.*l)->text(); }; };
    auto action = [](QAction* TForm1::*a) { return [a](const TForm1& f) { return (f.*a)->text(); }; };
    auto menu = [](QMenu* TForm1::*m) { return [m](const TForm1& f) { return (f.*m)->title(); }; };
    // The preview's buttons are reached through accessor functions, so this takes a pointer to a
    // const member function instead of a data member.
    auto hint = [](QToolButton* (TForm1::*b)() const) { return [b](const TForm1& f) { return (f.*b)()->toolTip(); }; };
    // Row 0 of the grid holds the column titles.
    auto column = [](int c) { return [c](const TForm1& f) { return f.SG_InvoiceLines->cells(c, 0); }; };
    return {
        {"MI_File", menu(&TForm1::MI_File), "&File", ""},
        {"MI_Open", action(&TForm1::MI_Open), "&Open", ""},
        {"MI_Recent", menu(&TForm1::MI_Recent), "&Recent", ""},
        {"MI_Save", action(&TForm1::MI_Save), "&Save", ""},
        {"MI_SaveAs", action(&TForm1::MI_SaveAs), "Save &As", ""},
        {"MI_Close", action(&TForm1::MI_Close), "&Close document", ""},
        {"MI_Quit", action(&TForm1::MI_Quit), "&Quit", ""},
        {"MI_Configuration", menu(&TForm1::MI_Configuration), "Configuration", ""},
        {"MI_Settings", action(&TForm1::MI_Settings), "Settings", ""},
        {"MI_Updates", action(&TForm1::MI_Updates), "Search for &updates", ""},
        {"MI_About", action(&TForm1::MI_About), "&About", ""},
        {"TabPersoon", tab(&TForm1::TabPersoon), "Identity", ""},
        {"TabFactuur", tab(&TForm1::TabFactuur), "Invoice", ""},
        {"TabText", tab(&TForm1::TabText), "Text", ""},
        {"TabChecks", tab(&TForm1::TabChecks), "Checks", ""},
        {"CB_ChecksFilter", [](const TForm1& f) { return f.checksPanel().filterBox()->itemText(2); }, "Warnings only", ""},
        {"SB_ChecksJson", [](const TForm1& f) { return f.checksPanel().jsonButton()->text(); }, "Export as JSON", ""},
        {"CheckList column 3", [](const TForm1& f) { return f.checksPanel().list()->model()->headerData(3, Qt::Horizontal).toString(); }, "Message", ""},
        {"L_Name_Supplier", label(&TForm1::L_Name_Supplier), "Name", ":"},
        {"L_Name_Customer", label(&TForm1::L_Name_Customer), "Name", ":"},
        {"L_Address_Supplier", label(&TForm1::L_Address_Supplier), "Address", ":"},
        {"L_Address_Customer", label(&TForm1::L_Address_Customer), "Address", ":"},
        {"L_Country_Supplier", label(&TForm1::L_Country_Supplier), "Country", ":"},
        {"L_Country_Customer", label(&TForm1::L_Country_Customer), "Country", ":"},
        {"L_VAT_Supplier", label(&TForm1::L_VAT_Supplier), "VAT Number", ":"},
        {"L_VAT_Customer", label(&TForm1::L_VAT_Customer), "VAT Number", ":"},
        {"P_Supplier", label(&TForm1::P_Supplier), "Supplier", ""},
        {"P_Customer", label(&TForm1::P_Customer), "Customer", ""},
        {"L_UBLInfo", label(&TForm1::L_UBLInfo), "UBL/PePPol information", ":"},
        {"L_UBLVersion", label(&TForm1::L_UBLVersion), "UBL/PEPPOL version", ":"},
        {"L_Created", label(&TForm1::L_Created), "Created with", " "},
        {"L_InvoiceNr", label(&TForm1::L_InvoiceNr), "Invoice Number", ":"},
        {"L_DateInvoice", label(&TForm1::L_DateInvoice), "Date Invoice", ":"},
        {"L_DateDue", label(&TForm1::L_DateDue), "Date Due", ":"},
        {"L_TotalExBTW", label(&TForm1::L_TotalExBTW), "Total Excl. VAT", ""},
        {"L_TotalInBTW", label(&TForm1::L_TotalInBTW), "Total Incl. VAT", ""},
        {"L_TaxCat", label(&TForm1::L_TaxCat), "TaxCategory - ID", ":"},
        {"L_Discount", label(&TForm1::L_Discount), "Discount", ":"},
        {"L_Fee", label(&TForm1::L_Fee), "Fee", ":"},
        {"L_PrePaidAmount", label(&TForm1::L_PrePaidAmount), "Pre Paid Amount", ":"},
        {"L_PayableAmount", label(&TForm1::L_PayableAmount), "Payable Amount", ":"},
        {"L_PayableRounding", label(&TForm1::L_PayableRounding), "Payable Rounding Amount", ":"},
        {"L_TotalExcl", label(&TForm1::L_TotalExcl), "Total (Excl. VAT)", ":"},
        {"L_idS", label(&TForm1::L_idS), "Standard high rate", ""},
        {"L_idB", label(&TForm1::L_idB), "Reverse charge", ""},
        {"L_idG", label(&TForm1::L_idG), "Export", ""},
        {"L_idE", label(&TForm1::L_idE), "Exempt", ""},
        {"L_idAA", label(&TForm1::L_idAA), "Standard low rate", ""},
        {"L_idZ", label(&TForm1::L_idZ), "Not subject to VAT - 0%", ""},
        {"column 4", column(4), "TVA", ""},
        {"column 9", column(9), "Description", ""},
        {"column 10", column(10), "Name", ""},
        {"column 12", column(12), "Base Price", ""},
        {"column 13", column(13), "Base #", ""},
        {"CB_Wordwrap", [](const TForm1& f) { return f.CB_Wordwrap->text(); }, "No wordwrap", ""},
        {"SB_OpenPDF", hint(&TForm1::SB_OpenPDF), "Open PDF in the default PDF viewer", ""},
        {"SB_ReplacePDF", hint(&TForm1::SB_ReplacePDF), "Replace PDF in UBL-document with another PDF", ""},
        {"SB_RemovePDF", hint(&TForm1::SB_RemovePDF), "Remove PDF from UBL-document", ""},
        {"SB_ExtractPDF", hint(&TForm1::SB_ExtractPDF), "Extract and save the PDF as ...", ""},
        {"sbFirst", hint(&TForm1::sbFirst), "First page", ""},
        {"sbPrior", hint(&TForm1::sbPrior), "Previous page", ""},
        {"sbNext", hint(&TForm1::sbNext), "Next page", ""},
        {"sbLast", hint(&TForm1::sbLast), "Last page", ""},
        {"SB_Print", hint(&TForm1::SB_Print), "Print", ""},
        {"Memo1 name", [](const TForm1& f) { return f.Memo1->accessibleName(); }, "Document text", ""},
        {"Memo2 name", [](const TForm1& f) { return f.Memo2->accessibleName(); }, "Information", ""},
        {"vsPDF name", [](const TForm1& f) { return f.vsPDF()->accessibleName(); }, "PDF page", ""},
    };
}

// What a target shows in a language, looked up afresh in the shipped file.
std::string expectedCaption(const std::string& code, const char* source, const char* suffix) {
    // A translator of its own, with an empty cache, keeps the expected text independent of what
    // the window has looked up before.
    Translator translator;
    std::string language = code;
    return translator.translate(kProgramDir.string() + "/", language, source) + suffix;
}

} // namespace

TEST_F(SettingsWindowTest, SwitchingLanguagesReCaptionsTheWholeWindow) {
    TForm1& form = makeForm(false);
    // Every caption as the window is built in English, to compare after switching back.
    std::vector<std::string> built;
    for (const Target& t : targets()) {
        built.push_back(q(t.get(form)));
        // Checks the table as well: a row whose source or suffix differs from the built caption
        // fails here, before any translation is involved.
        EXPECT_EQ(built.back(), std::string(t.source) + t.suffix) << t.name;
    }
    // Makes a new box at each call, since the standard buttons get their texts when they are
    // created. The box is never shown.
    const auto qtButtons = [] {
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        return q(box.button(QMessageBox::Yes)->text() + "/" + box.button(QMessageBox::No)->text());
    };
    const std::string englishButtons = qtButtons();
    const std::string englishLookIn = q(QCoreApplication::translate("QFileDialog", "Look in:"));
    EXPECT_EQ(q(form.FormConfig->objectName()), "FormConfig");
    EXPECT_EQ(q(form.FormConfig->windowTitle()), "Settings ...");
    EXPECT_EQ(q(form.FormConfig->Label1->text()), "Language:");

    chooseLanguage(QStringLiteral("NL - Nederlands"));
    // The list is in order of language code. English is offered although the program folder has no
    // file for it.
    EXPECT_EQ(shownItems_, (QStringList{"DE - Deutsch", "EN - English", "FR - Français", "NL - Nederlands"}));
    EXPECT_EQ(preselected_, QStringLiteral("EN - English"));
    EXPECT_EQ(form.Settings.Language, "NL");
    for (const Target& t : targets())
        EXPECT_EQ(q(t.get(form)), expectedCaption("NL", t.source, t.suffix)) << t.name;
    // expectedCaption() uses the same Translator class as the window, so a few captions are also
    // compared with fixed Dutch texts.
    EXPECT_EQ(q(form.MI_File->title()), "&Bestand");
    EXPECT_EQ(q(form.L_Country_Supplier->text()), "Land:");
    // The expert button is not in targets(), because its caption carries the current state as well
    // as a name.
    EXPECT_EQ(q(form.SB_ExpertMode->text()), "Expertmodus: UIT");
    // Qt's own texts follow: the question buttons and the file dialog.
    EXPECT_EQ(qtButtons(), "&Ja/&Nee");
    EXPECT_NE(q(QCoreApplication::translate("QFileDialog", "Look in:")), englishLookIn);

    chooseLanguage(QStringLiteral("FR - Français"));
    EXPECT_EQ(preselected_, QStringLiteral("NL - Nederlands"));
    EXPECT_EQ(form.Settings.Language, "FR");
    for (const Target& t : targets()) {
        const std::string fr = expectedCaption("FR", t.source, t.suffix);
        const std::string nl = expectedCaption("NL", t.source, t.suffix);
        EXPECT_EQ(q(t.get(form)), fr) << t.name;
        // Some captions may be the same in both languages. Only where they differ can a leftover
        // Dutch text be told from a French one.
        if (fr != nl) {
            EXPECT_NE(q(t.get(form)), nl) << t.name;
        }
    }
    EXPECT_EQ(q(form.SB_ExpertMode->text()), "Mode EXPERT: INACTIF");
    // The cache only holds French lines now.
    const std::string french = readFileBytes(kProgramDir / "local" / "Kivora.FR");
    // Cache entries are counted from 1 up to and including kSize; unused ones are empty and
    // skipped.
    for (int i = 1; i <= TranslationCache::kSize; ++i) {
        if (!form.translator.cache().entry(i).empty()) {
            // The added line end makes the entry run to the end of a line in the file, so a text
            // cut off halfway is not accepted.
            EXPECT_NE(french.find(form.translator.cache().entry(i) + "\n"), std::string::npos)
                << form.translator.cache().entry(i);
        }
    }

    chooseLanguage(QStringLiteral("EN - English"));
    EXPECT_EQ(form.Settings.Language, "EN");
    // targets() gives its rows in the same order each time, so row k belongs to built[k]. The
    // texts must be exactly those of the start, not merely English again.
    for (std::size_t k = 0; k < targets().size(); ++k)
        EXPECT_EQ(q(targets()[k].get(form)), built[k]) << targets()[k].name;
    EXPECT_EQ(q(form.MI_Recent->title()), "&Recent");
    EXPECT_EQ(q(form.L_TotalInBTW->text()), "Total Incl. VAT");
    EXPECT_EQ(q(form.L_Country_Customer->text()), "Country:");
    EXPECT_EQ(qtButtons(), englishButtons);
    EXPECT_EQ(q(QCoreApplication::translate("QFileDialog", "Look in:")), englishLookIn);
    EXPECT_EQ(q(form.SB_ExpertMode->text()), "Expert MODE: OFF");
    EXPECT_TRUE(prompts_->errors.empty());
}

TEST_F(SettingsWindowTest, LanguageWithoutFileFallsBackToEnglish) {
    TForm1& form = makeForm(false);
    // No file for IT was copied in SetUp(), so the first translation has to give up on that
    // language.
    form.Settings.Language = "IT";
    EXPECT_EQ(form.Vertaal("Name"), "Name");
    // Translating does more than return the source text: it also changes the setting itself to EN.
    EXPECT_EQ(form.Settings.Language, "EN");
    // The settings window then preselects the English item.
    chooseLanguage(QStringLiteral("DE - Deutsch"));
    EXPECT_EQ(preselected_, QStringLiteral("EN - English"));
    EXPECT_EQ(form.Vertaal("Invoice"), "Rechnung");
}

TEST_F(SettingsWindowTest, SettingsFileRestoresTheWindowAndClosingWritesItBack) {
    const std::string doc = write("a.xml", readFileBytes(fs::path(KIVORA_FIXTURES) / "small-invoice.xml"));
    // One value per line: left 30, top 40, width 1000, height 650, splitter 420 and zoom 100. The
    // recent documents follow, with empty lines for unused entries, and the language comes last,
    // under [SETTINGS].
    const std::string file = "30\r\n40\r\n1000\r\n650\r\n420\r\n100\r\n" + doc + "\r\n/gone/b&c.xml\r\n\r\n\r\n\r\n\r\n"
                             "[SETTINGS]\r\nNL\r\n";
    TForm1& form = makeForm(true, file);
    // The stored place is the window's own area, read back the way it was set, so
    // a frame added by a window manager cannot move the window on each start.
    EXPECT_EQ(form.geometry(), QRect(30, 40, 1000, 650));
    EXPECT_EQ(form.splitterLeft(), 420);
    EXPECT_EQ(q(form.cbZoom()->currentText()), "100");
    EXPECT_EQ(form.Settings.Language, "NL");
    EXPECT_EQ(q(form.MI_File->title()), "&Bestand");  // re-captioned at first showing
    EXPECT_TRUE(form.MI_Recent1->isVisible());
    EXPECT_TRUE(form.MI_Recent2->isVisible());
    EXPECT_FALSE(form.MI_Recent3->isVisible());
    // For an ordinary path the menu text is the path itself; the next entry shows what becomes of
    // an "&".
    EXPECT_EQ(q(form.MI_Recent1->text()), doc);
    EXPECT_EQ(q(form.MI_Recent2->text()), "/gone/b&&c.xml");  // shown with its "&", not as a mnemonic

    form.close();
    // Byte for byte the same, so loading and saving neither move the window nor drop the recent
    // entry whose file is gone.
    EXPECT_EQ(settingsFileBytes(), file);
    EXPECT_TRUE(prompts_->errors.empty());
}

TEST_F(SettingsWindowTest, ShortFileAndGarbageGiveTheDefaults) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    {
        // Only left, top and width are given. The height falls back to the screen's less 20, so
        // 780 on a screen 800 high, and the splitter to 500.
        TForm1& form = makeForm(true, std::string("30\r\n40\r\n1000\r\n"));
        EXPECT_EQ(form.geometry().topLeft(), QPoint(30, 40));
        EXPECT_EQ(form.size(), QSize(1000, screen.height() - 20));
        EXPECT_EQ(form.splitterLeft(), 500);
        // A missing zoom line reads as empty and leaves nothing selected, unlike the unknown text
        // further down.
        EXPECT_EQ(form.cbZoom()->currentIndex(), -1);
        EXPECT_EQ(q(form.cbZoom()->currentText()), "");
        EXPECT_EQ(form.Settings.Language, "EN");
        EXPECT_FALSE(form.MI_Recent1->isVisible());
        form.close();
        // Closing writes the full set of lines: the defaults now in use, and empty lines for the
        // zoom and the recent entries that were missing.
        EXPECT_EQ(settingsFileBytes(), "30\r\n40\r\n1000\r\n" + std::to_string(screen.height() - 20) +
                                           "\r\n500\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n[SETTINGS]\r\nEN\r\n");
    }
    // Bad values in the order the file is read: a number with a trailing space, letters, a number
    // too large for 32 bits, control characters, a megabyte of "x" for the splitter and an unknown
    // zoom.
    std::string garbage = "100 \r\nabc\r\n99999999999\r\n\x01\x02\r\n" + std::string(1 << 20, 'x') + "\r\nZZZ\r\n";
    // The length is given explicitly to build the two bytes, which are not valid UTF-8. None of
    // these lines is [SETTINGS], so the language stays EN.
    for (int i = 0; i < 10000; ++i) garbage += std::string("\xff\xfe", 2) + std::to_string(i) + "\r\n";
    TForm1& form = makeForm(true, garbage);
    // Neither "100 " nor "abc" is taken as a position, so both coordinates get the default of 10.
    EXPECT_EQ(form.geometry().topLeft(), QPoint(10, 10));
    // The screen's width less 20, or the narrowest the window's contents allow.
    EXPECT_EQ(form.width(), std::max(screen.width() - 20, form.minimumSizeHint().width()));
    EXPECT_EQ(form.height(), screen.height() - 20);
    EXPECT_EQ(q(form.cbZoom()->currentText()), "55");  // a text no item has leaves the design selection
    EXPECT_EQ(form.Settings.Language, "EN");
    EXPECT_TRUE(prompts_->errors.empty());
}

TEST_F(SettingsWindowTest, UnwritableConfigFolderAtClosingIsReportedAndTheWindowCloses) {
    TForm1& form = makeForm(true);
    // Removed only after the window is up, so that starting succeeds and it is the write at
    // closing that fails.
    fs::remove_all(form.ConfigDir);
    form.close();
    EXPECT_FALSE(form.isVisible());
    ASSERT_EQ(prompts_->errors.size(), 1u);
    // Only the file name is looked for, which leaves the rest of the message free.
    EXPECT_NE(prompts_->errors[0].find("Kivora.cfg"), std::string::npos) << prompts_->errors[0];
}

TEST_F(SettingsWindowTest, ASettingsFolderThatIsNotOursIsNeitherReadNorWritten) {
    // Planted settings: a recent entry that must never reach the menu.
    const std::string planted = "30\r\n40\r\n1000\r\n650\r\n420\r\n100\r\n/planted.xml\r\n\r\n\r\n\r\n\r\n"
                                "[SETTINGS]\r\nEN\r\n";
    // The folder name comes with a trailing slash, so parent_path() merely removes that slash.
    // symlink() and chown() then act on the folder's own name.
    const fs::path folder = fs::path(configDirFor(executableBaseName())).parent_path();
    const fs::path elsewhere = dir_ / "elsewhere";
    struct Case {
        const char* what;
        std::function<bool()> arrange;  // false: cannot be arranged here
    };
    const Case cases[] = {
        {"another user's folder",
         [&] { return fs::create_directories(folder) && ::chown(folder.c_str(), 4242, 4242) == 0; }},
        {"a link to a folder", [&] {
             // Only the parent is created here, because the folder's own name must be free for the
             // link.
             fs::create_directories(folder.parent_path());
             return fs::create_directory(elsewhere) && ::symlink(elsewhere.c_str(), folder.c_str()) == 0;
         }},
        {"a folder others can write", [&] {
             // chmod() is used because the mode of a newly created folder is cut down by the
             // umask.
             return fs::create_directories(folder) && ::chmod(folder.c_str(), 0777) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without the folder, as create_directories() returns true only when it
        // really creates something. Removing a link leaves its target alone, hence the separate
        // removal of `elsewhere`.
        fs::remove_all(dir_ / "config");
        fs::remove_all(elsewhere);
        if (!c.arrange()) {
            // Marks the test as failed but lets the other cases run. Giving a folder to another
            // user normally needs root.
            ADD_FAILURE() << "cannot be arranged here (chown needs root)";
            continue;
        }
        // Resolves the link while it is in place, so in the second case the file is planted in,
        // and later read from, the real folder.
        const fs::path file = fs::canonical(folder) / kSettingsFileName;
        std::ofstream(file, std::ios::binary) << planted;
        TForm1& form = makeForm(true);
        ASSERT_EQ(prompts_->errors.size(), 1u);
        EXPECT_EQ(prompts_->errors[0], "The settings folder is not used: it belongs to another user, is a link, or "
                                       "others can write it.\r" + folder.string() + "/");
        EXPECT_FALSE(form.MI_Recent1->isVisible());
        // The planted position must not be taken over either, which shows that the file was not
        // read at all.
        EXPECT_NE(form.geometry().topLeft(), QPoint(30, 40));
        // Gives the window a recent document to remember, so that closing it would have something
        // new to write.
        form.openDocument(write("a.xml", readFileBytes(fs::path(KIVORA_FIXTURES) / "small-invoice.xml")));
        form.close();
        EXPECT_EQ(readFileBytes(file), planted);  // nothing written there either
        // Still the one error from the start: closing does not complain a second time.
        EXPECT_EQ(prompts_->errors.size(), 1u);
        // The window must be gone before the next round deletes and rebuilds its settings folder.
        form_.reset();
    }
}

// Sets environment variables for one test and puts them back after it.
class ScopedEnvironment {
public:
    void set(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        // Saves the old value before it is overwritten, with nullopt for a variable that was not
        // set.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        // Goes backwards, so that a variable set twice ends with its first value: from A to B to C
        // saves A, then B, and restoring B and then A leaves A.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else ::unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(SettingsWindowTest, TheWindowsTemporaryFolderSkipsASharedBaseClearsLeftoversAndRemovesAFallback) {
    // The folder is named after the effective user, for example kivora-1000 for user id 1000.
    const std::string own = "kivora-" + std::to_string(::geteuid());
    fs::create_directories(dir_ / "shared");
    // Anyone may write here, and without the sticky bit anyone may also rename or delete another
    // user's entries. TEMP points to it, so the window has to move on to TMP.
    fs::permissions(dir_ / "shared", fs::perms::all, fs::perm_options::replace);  // 0777, no sticky bit
    fs::create_directories(dir_ / "tmp" / own);
    fs::permissions(dir_ / "tmp" / own, fs::perms::owner_all, fs::perm_options::replace);
    const fs::path leftover = dir_ / "tmp" / own / "4711Temp.PDF";
    const fs::path fresh = dir_ / "tmp" / own / "4712Temp.PDF";
    kivora::testing::writeFile(leftover, "%PDF-old");
    kivora::testing::writeFile(fresh, "%PDF-new");
    // Makes one file 30 hours old and leaves the other new, so the two checks below show that age
    // decides what is cleared.
    fs::last_write_time(leftover, fs::file_time_type::clock::now() - std::chrono::hours(30));
    ScopedEnvironment env;
    env.set("TEMP", (dir_ / "shared").string());
    env.set("TMP", (dir_ / "tmp").string());

    // canonical() is needed because the test's folder may itself lie behind a link, while TempDir
    // holds the resolved path.
    const std::string named = fs::canonical(dir_ / "tmp").string() + "/" + own + "/";
    EXPECT_EQ(makeForm(false).TempDir, named);
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::is_empty(dir_ / "shared"));
    form_.reset();

    // Someone else's link in its place: a fresh folder beside it, gone when the window is.
    fs::remove_all(dir_ / "tmp" / own);
    // The link has the expected name but leads to the shared folder. Following it would leave
    // files there, which the last check rules out.
    fs::create_directory_symlink(dir_ / "shared", dir_ / "tmp" / own);
    // A copy, because the path is still needed after the window that owns it is gone.
    const std::string fallback = makeForm(false).TempDir;
    // rfind() with position 0 tests for a prefix. The slash at the end of `named` becomes "-", so
    // the fallback must begin like /tmp/kivora-1000- and go on with something of its own.
    EXPECT_EQ(fallback.rfind(named.substr(0, named.size() - 1) + "-", 0), 0u) << fallback;
    EXPECT_TRUE(fs::is_directory(fallback));
    EXPECT_TRUE(prompts_->errors.empty());
    form_.reset();
    EXPECT_FALSE(fs::exists(fallback));
    EXPECT_TRUE(fs::is_empty(dir_ / "shared"));
}

TEST_F(SettingsWindowTest, RecentListOrderAndAMissingRecentFile) {
    const std::string invoice = readFileBytes(fs::path(KIVORA_FIXTURES) / "small-invoice.xml");
    const std::string a = write("A.xml", invoice);
    const std::string b = write("B.xml", invoice);
    const std::string c = write("c&d.xml", invoice);
    TForm1& form = makeForm(false);
    // Newest first: A; B A; C B A; and opening A again gives A C B. The second opening moves the
    // entry up instead of listing it twice.
    for (const std::string& p : {a, b, c, a}) form.openDocument(p);
    EXPECT_EQ(q(form.MI_Recent1->text()), a);
    // The action's data holds the plain path, while its text has "&" doubled for the menu.
    EXPECT_EQ(form.MI_Recent2->data().toByteArray().toStdString(), c);
    EXPECT_EQ(q(form.MI_Recent3->text()), b);
    EXPECT_TRUE(form.MI_Recent3->isVisible());
    EXPECT_FALSE(form.MI_Recent4->isVisible());

    fs::remove(b);
    // Taken before the failed opening, to show afterwards that exactly one message was added and
    // the text was left alone.
    const std::size_t lines = form.document().text.count();
    const std::size_t messages = prompts_->messages.size();
    form.MI_Recent3->trigger();
    ASSERT_EQ(prompts_->messages.size(), messages + 1);
    EXPECT_EQ(prompts_->messages.back(), b + " not found.");
    // The path does change to the missing file, even though the text still belongs to the document
    // opened before.
    EXPECT_EQ(form.document().path, b);
    EXPECT_EQ(form.document().text.count(), lines);  // the document shown before stays
    EXPECT_EQ(form.RecentFiles[2], b);            // and the entry stays in the list
    // A null cursor means that a wait cursor set for opening was taken back, also when the file
    // was not found.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Only the setting is changed, without re-captioning the window, so the message must be
    // translated at the moment it is shown.
    form.Settings.Language = "NL";
    form.MI_Recent3->trigger();
    EXPECT_EQ(prompts_->messages.back(), b + " niet gevonden.");

    // The failed openings did not reorder the list, so the second entry is still C. Opening it
    // turns A C B into C A B.
    form.MI_Recent2->trigger();  // the path with "&" opens as itself
    EXPECT_EQ(form.document().path, c);
    EXPECT_EQ(form.RecentFiles[0], c);
    EXPECT_EQ(form.RecentFiles[1], a);
    // All three files hold the same invoice, so the line count is the same after a real opening
    // too.
    EXPECT_EQ(form.document().text.count(), lines);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
