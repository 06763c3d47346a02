/*
 * Drives the main window as a user would and checks what it shows after starting, opening, closing
 * and failing to open. Each test builds its window with makeForm, feeds it files created by write,
 * and reads the result from the widgets, from document() and from rootCaption. Questions and
 * dialogs are answered by prompts_: answers and file choices are queued before the action, and
 * messages and errors collect what the window reported. Those lists grow within a test until
 * cleared, so later size checks count earlier reports as well.
 */
#include "app/ui/Hoofd.h"
#include "../../WindowTest.h"
#include "documents/ui/MemoView.h"
#include "base/ui/StringGrid.h"
#include "app/ui/over.h"
#include "documents/ui/XmlTreeModel.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace kivora;
namespace fs = std::filesystem;

namespace {

class MainWindowTest : public kivora::testing::WindowTest {
protected:
    MainWindowTest() : WindowTest("window") {}
};

// Counts as 4 lines, as the final newline starts no fifth one. The attributes stand as b, a here
// while the tests expect the caption "Invoice a="1" b="2"", so the caption does not follow file
// order. The cbc prefix is never declared, yet the document must still open without an error.
const std::string kInvoice = "<?xml version=\"1.0\"?>\n<Invoice b=\"2\" a=\"1\">\n <cbc:ID>7</cbc:ID>\n</Invoice>\n";
const std::string kOther = "<?xml version=\"1.0\"?>\n<Other/>\n";

} // namespace

TEST_F(MainWindowTest, DesignLayoutNamesAndStartState) {
    TForm1& f = makeForm();
    EXPECT_EQ(f.windowTitle(), "Veltra Kivora");
    EXPECT_EQ(f.centralWidget()->height(), 666);
    EXPECT_EQ(f.centralWidget()->width(), 1049);
    EXPECT_EQ(f.Splitter1->handleWidth(), 5);
    EXPECT_FALSE(f.Splitter1->opaqueResize());
    EXPECT_EQ(f.Splitter1->sizes().first(), 519);
    EXPECT_EQ(f.PageControl1->count(), 6);
    EXPECT_EQ(f.PageControl1->currentIndex(), 0);
    const QStringList tabs = {"Identity", "Invoice", "XML", "Checks", "Text", "VatDeclarations"};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(f.PageControl1->tabText(k), tabs[k]);
    // count() includes hidden tabs, so the total of 6 above still holds with index 5,
    // "VatDeclarations", out of sight.
    EXPECT_FALSE(f.PageControl1->isTabVisible(5));
    EXPECT_TRUE(f.PanelBTW()->isHidden());
    EXPECT_TRUE(f.Panel8()->isHidden());
    EXPECT_FALSE(f.MI_Close->isEnabled());
    EXPECT_FALSE(f.MI_Save->isVisible());
    EXPECT_EQ(f.MI_SaveAs->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
    // One row means the header alone: cells takes column then row, so cells(12, 0) is the heading
    // of column 12.
    EXPECT_EQ(f.SG_InvoiceLines->rowCount(), 1);
    EXPECT_EQ(f.SG_InvoiceLines->cells(12, 0), "Base Price");
    // Every control the other subsystems rely on is findable by name.
    for (const char* name : {"Edit1", "Edit23", "Memo1", "Memo2", "TreeView1", "SG_InvoiceLines", "StringGrid2",
                             "StringGrid3", "cbZoom", "vsPDF", "pnlHolder", "lblPageCount", "L_Name_Supplier",
                             "L_TotalExcl", "L_idZ", "Label37", "Label46", "CheckBox4", "SB_ExpertMode",
                             "CB_Wordwrap", "HScrollBar", "VScrollBar", "lblPreviewStatus", "SB_Print", "TabChecks",
                             "ChecksPanel", "CB_ChecksFilter", "CheckList", "SB_ChecksPdf", "SB_ChecksJson", "LB_Verdict"})
        EXPECT_NE(f.findChild<QWidget*>(name), nullptr) << name;
    // Menu entries are QAction objects, which are not widgets, so the QWidget search above could
    // not find them.
    for (const char* name : {"MI_Open", "MI_Recent5", "MI_SaveAs", "MI_Quit", "MI_Settings", "MI_Updates", "MI_About"})
        EXPECT_NE(f.findChild<QAction*>(name), nullptr) << name;
    // Country and type are shown only; the party boxes wait for a document.
    for (QLineEdit* shownOnly : {f.Edit20, f.Edit21, f.Edit22, f.Edit23, f.Edit1, f.Edit10})
        EXPECT_TRUE(shownOnly->isReadOnly()) << shownOnly->objectName().toStdString();
    EXPECT_EQ(f.Edit3->width(), 80);
}

TEST_F(MainWindowTest, CommandLineDocumentIsOpenedAtFirstShowing) {
    TForm1& f = makeForm(write("a.xml", kInvoice));
    EXPECT_EQ(f.document().text.count(), 4u);
    EXPECT_EQ(rootCaption(), "Invoice a=\"1\" b=\"2\"");
    // Not a UBL invoice (no namespace): nothing to render, and no box about a missing PDF.
    EXPECT_TRUE(prompts_->messages.empty());
    EXPECT_TRUE(prompts_->errors.empty());

    // A first argument that names no file is ignored without a message.
    makeForm((dir_ / "missing.xml").string());
    EXPECT_TRUE(prompts_->messages.empty());
    EXPECT_TRUE(prompts_->errors.empty());
    // Goes through form_, the window of the latest makeForm call; f was bound to the one that
    // opened a.xml.
    EXPECT_EQ(form_->document().text.count(), 0u);
}

TEST_F(MainWindowTest, OpenSequenceAnswersTheTwoQuestions) {
    TForm1& f = makeForm();
    const std::string first = write("first.xml", kInvoice);
    f.openDocument(first);
    ASSERT_EQ(rootCaption(), "Invoice a=\"1\" b=\"2\"");

    // Both questions are compared character for character, spelling and \r\r breaks included, so a
    // change of wording in the window has to be repeated here.
    const std::string pdfQuestion =
        "File is not regconized as an UBL or PePPoL file, but looks like a PDF.\r\rDo you wish to try to open the PDF instead?";
    const std::string unknownQuestion =
        "File is not regconized as an UBL or PePPoL file.\r\rDo you still want to try to open the document?";
    // After the question: what the PDF step and the interpretation then report.
    // No keeps the document on screen as it was; a PDF opened itself shows no XML.
    struct Case {
        // answer is the reply to the question; root, lines, laterMessages and errors are the state
        // expected afterwards. An empty root means the tree shows nothing.
        const char* name; std::string bytes; bool answer; std::string question; std::string root; std::size_t lines;
        std::vector<std::string> laterMessages; std::size_t errors;
    };
    const std::string firstRoot = "Invoice a=\"1\" b=\"2\"";
    const std::vector<Case> cases = {
        {"pdf, No: the document stays", "%PDF-1.7\n%rest\n", false, pdfQuestion, firstRoot, 4, {}, 0},
        // A file that only starts like a PDF: the PDF library's error box; no XML view keeps anything.
        {"pdf, Yes: the XML views are cleared", "%PDF-1.7\n", true, pdfQuestion, "", 0, {}, 1},
        {"no declaration, No: the document stays", "<Other/>\n", false, unknownQuestion, firstRoot, 4, {}, 0},
        {"no declaration, Yes: parsed", "<Other x=\"1\"/>\n", true, unknownQuestion, "Other x=\"1\"", 1,
         {"Na Valid XML UBL/PePPoL for this viewer"}, 0},
    };
    // Each round reopens the first file, so the outcome of one case cannot leak into the next, and
    // then empties the lists so that the counts cover the case alone.
    for (const auto& c : cases) {
        f.openDocument(first);
        prompts_->messages.clear();
        prompts_->errors.clear();
        prompts_->answers = {c.answer};
        // A marker that tells the two outcomes apart: it survives No and is wiped by Yes. Setting
        // it from code must not raise the unsaved-changes question, as that would add a message to
        // the count below.
        f.edit(1)->setText("typed");
        f.guard([&] { f.openDocument(write("case.bin", c.bytes)); });
        // Has to be an ASSERT, because the next lines read messages[0] and begin() + 1, which need
        // at least one entry. For the last case the size is 1 + 1 = 2: the question, then the
        // report that the file is no valid UBL.
        ASSERT_EQ(prompts_->messages.size(), 1 + c.laterMessages.size()) << c.name;
        EXPECT_EQ(prompts_->messages[0], c.question) << c.name;
        EXPECT_EQ(std::vector<std::string>(prompts_->messages.begin() + 1, prompts_->messages.end()), c.laterMessages)
            << c.name;
        EXPECT_EQ(prompts_->errors.size(), c.errors) << c.name;
        EXPECT_EQ(rootCaption(), c.root) << c.name;
        EXPECT_EQ(f.document().text.count(), c.lines) << c.name;
        const bool kept = !c.answer;
        EXPECT_EQ(f.edit(1)->text(), kept ? "typed" : "") << c.name;
        // After Yes the path moves to case.bin even when the PDF library rejects the file; after
        // No it still names first.xml.
        EXPECT_EQ(f.document().path, kept ? first : (dir_ / "case.bin").string()) << c.name;
    }
}

TEST_F(MainWindowTest, EmptyMalformedAndUnreadableFilesKeepTheWindowUsable) {
    TForm1& f = makeForm();
    // Opened first so that anything left over from a previous document would show up in the checks
    // that follow.
    f.openDocument(write("good.xml", kInvoice));
    prompts_->messages.clear();

    // Empty file: nothing shown, no message, nothing of the previous document.
    f.guard([&] { f.openDocument(write("empty.xml", "")); });
    EXPECT_TRUE(prompts_->messages.empty());
    EXPECT_TRUE(prompts_->errors.empty());
    EXPECT_EQ(f.document().text.count(), 0u);
    EXPECT_EQ(rootCaption(), "");

    // Malformed XML: the reader's message, the file's text shown, the previous tree gone.
    f.openDocument(write("good.xml", kInvoice));
    f.guard([&] { f.openDocument(write("bad.xml", "<?xml version=\"1.0\"?>\n<a>\n<b></a>\n")); });
    ASSERT_EQ(prompts_->errors.size(), 1u);
    EXPECT_NE(prompts_->errors[0].find("line 3"), std::string::npos) << prompts_->errors[0];
    EXPECT_EQ(f.document().text.count(), 3u);
    EXPECT_EQ(rootCaption(), "");

    // Unreadable file: the system's reason, the document text empty.
    f.guard([&] { f.openDocument((dir_ / "vanished.xml").string()); });
    // errors is not cleared after the malformed file, so this failure is the second entry, at
    // index 1.
    ASSERT_EQ(prompts_->errors.size(), 2u);
    EXPECT_NE(prompts_->errors[1].find("No such file"), std::string::npos);
    EXPECT_EQ(f.document().text.count(), 0u);

    // A UTF-16 document opens like any other.
    std::string utf16 = "\xFF\xFE";
    // Builds little-endian UTF-16 to match the FF FE mark: each ASCII character is followed by a
    // zero byte, so '<' becomes 3C 00. The braces append both as characters; a string literal
    // would stop at the zero.
    for (char c : std::string("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<r/>")) utf16 += {c, '\0'};
    f.openDocument(write("utf16.xml", utf16));
    EXPECT_EQ(rootCaption(), "r");
    EXPECT_EQ(prompts_->errors.size(), 2u);
}

TEST_F(MainWindowTest, OpenCommandUsesTheDialogAndCancelDoesNothing) {
    TForm1& f = makeForm();
    // Choices are used in order: the first click gets nullopt, which stands for Cancel, and the
    // second gets o.xml.
    prompts_->openFiles = {std::nullopt, write("o.xml", kOther)};
    f.MI_OpenClick();
    EXPECT_EQ(f.document().path, "");
    f.MI_OpenClick();
    EXPECT_EQ(rootCaption(), "Other");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // busy cursor restored
}

TEST_F(MainWindowTest, ClearingEmptiesTheDocumentFieldsAndTheMemo) {
    TForm1& f = makeForm();
    f.openDocument(write("a.xml", kInvoice));
    // Fills all 23 boxes by hand, since this small invoice would not, and an already empty box
    // would prove nothing.
    for (int n = 1; n <= 23; ++n) f.edit(n)->setText("x");
    f.SG_InvoiceLines->setRowCount(3);
    f.Memo2->setPlainText("old line");
    f.Label12->setText("kept");
    f.MI_CloseClick();
    for (int n = 1; n <= 23; ++n) EXPECT_EQ(f.edit(n)->text(), "") << n;
    EXPECT_EQ(f.SG_InvoiceLines->rowCount(), 1);
    EXPECT_EQ(f.document().text.count(), 0u);
    EXPECT_EQ(f.Memo2->toPlainText(), "");
    EXPECT_EQ(f.Label12->text(), "kept");
    // Closing empties the text, boxes, grid and memo but leaves the tree, and labels such as
    // Label12, as they were.
    EXPECT_EQ(rootCaption(), "Invoice a=\"1\" b=\"2\"");
}

TEST_F(MainWindowTest, TreeShowsCollapsedItemsAndShortensHugeCaptions) {
    TForm1& f = makeForm();
    const std::string big(50000, 'A');
    f.openDocument(write("big.xml", "<?xml version=\"1.0\"?><r><a>" + big + "</a><b/></r>"));
    XmlTreeView* view = f.TreeView1;
    const QModelIndex root = view->model()->index(0, 0);
    EXPECT_FALSE(view->isExpanded(root));
    EXPECT_EQ(view->model()->rowCount(root), 2);
    const QModelIndex a = view->model()->index(0, 0, root);
    const QModelIndex text = view->model()->index(0, 0, a);
    EXPECT_LT(view->model()->data(text).toString().size(), 3000);
    // Nodes are numbered in document order: r is 0, a is 1, its text is 2. The stored caption is
    // 50000 + 6 characters long, so the shortening to under 3000 happens in the view's model and
    // not in the tree.
    EXPECT_EQ(f.document().tree->caption(2).size(), big.size() + 6);  // kept whole
    view->setCurrentIndex(a);  // selecting an item expands it
    EXPECT_TRUE(view->isExpanded(a));
}

TEST_F(MainWindowTest, AboutWindowShowsVersionAndOpensThePublisherPage) {
    TForm1& f = makeForm();
    TFormAbout* about = f.FormAbout;
    EXPECT_EQ(about->windowTitle(), "About Veltra Kivora");
    EXPECT_EQ(about->size(), QSize(745, 193));
    EXPECT_TRUE(about->windowFlags() & Qt::Tool);
    EXPECT_TRUE(about->Label4->text().startsWith("Kivora is a tool made available to you by  "));
    EXPECT_FALSE(about->Image1->pixmap().isNull());
    QStringList opened;
    // Replaces the real opener, so the clicks are recorded and no browser starts.
    about->openUrl = [&](const QString& u) { opened << u; };
    // Overwritten before show() to prove that showing the window writes the version text again.
    about->Label2->setText("changed");
    about->show();
    EXPECT_EQ(about->Label2->text(), "Version 0.63-4");
    for (QLabel* l : {about->Image1, about->Label1, about->Label2, about->Label3, about->Label4})
        QTest::mouseClick(l, Qt::LeftButton);
    EXPECT_EQ(opened.size(), 5);
    EXPECT_TRUE(opened.first().startsWith("https://"));
    EXPECT_EQ(about->Label3->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(about->Label5->text(), "Checks with the rule sets: EN 16931 (validation artefacts 1.3.16), PEPPOL BIS 3.0 (3.0.19)");
    about->hide();
    // In the window's language, from the shipped language files.
    f.AppDir = fs::path(KIVORA_FIXTURES).parent_path().parent_path().string() + "/";
    f.Settings.Language = "FR";
    // The new language is picked up on showing, which is why the window was hidden first.
    about->show();
    EXPECT_EQ(about->Label5->text(), "Contrôles selon les jeux de règles : EN 16931 (validation artefacts 1.3.16), PEPPOL BIS 3.0 (3.0.19)");
    about->hide();
}

TEST_F(MainWindowTest, DeepNestingOpensWithoutCrashing) {
    TForm1& f = makeForm();
    std::string deep = "<?xml version=\"1.0\"?>";
    // Code that recursed once per level while opening could exhaust the stack at this depth. The
    // elements hold no text, so the tree must have exactly one node for each of the 100000.
    for (int k = 0; k < 100000; ++k) deep += "<a>";
    for (int k = 0; k < 100000; ++k) deep += "</a>";
    f.guard([&] { f.openDocument(write("deep.xml", deep)); });
    EXPECT_TRUE(prompts_->errors.empty());
    EXPECT_EQ(f.document().tree->size(), 100000u);
}
