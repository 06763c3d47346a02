// Files dropped on the real window (offscreen) open through the open sequence.

#include "app/ui/Hoofd.h"
#include "../../WindowTest.h"
#include "documents/ui/XmlTreeModel.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace kivora;
namespace fs = std::filesystem;

namespace {

// Each test gets its own window and folder, and sends drag events straight to a widget, so no drag
// session of the platform is needed. Opening a dropped file is put off until the event loop runs,
// so every test calls processEvents before it looks at the outcome.
class DropTest : public kivora::testing::WindowTest {
protected:
    DropTest() : WindowTest("drop") {}
    void SetUp() override {
        WindowTest::SetUp();
        // The folder has to exist on disk, so that a URL to it differs from a usable one only in
        // naming a folder instead of a file.
        fs::create_directories(dir_ / "folder");
        makeForm();
    }

    // An XML document with just the given root element.
    std::string writeDocument(const std::string& name, const std::string& root) const {
        // The root element's name is what rootCaption() later returns, so each document gets a
        // different one. The text is two lines long, which the first test counts.
        return write(name, "<?xml version=\"1.0\"?>\n<" + root + "/>\n");
    }

    // Mime data as a file manager offers it: file URLs, and their text.
    static std::unique_ptr<QMimeData> files(const std::vector<std::string>& paths) {
        // The caller owns the data. The events carry only a pointer to it, so it must outlive the
        // call of dragAndDrop.
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        QStringList text;
        for (const auto& p : paths) {
            urls << QUrl::fromLocalFile(QString::fromStdString(p));
            // A widget that took the drop as plain text would insert this address, which is how
            // the edit box test would notice it.
            text << urls.back().toString();
        }
        data->setUrls(urls);
        data->setText(text.join('\n'));
        return data;
    }

    // Drags data over target and drops it there; true when the drop was accepted.
    static bool dragAndDrop(QWidget* target, const QMimeData* data) {
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // A target that refuses the enter event gets no drop, as in a real drag.
        if (!enter.isAccepted()) return false;
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        // Copy and move are both offered, and the target must settle on copy: a move would tell
        // the source that it may remove its file.
        return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
    }
};

} // namespace

TEST_F(DropTest, DroppedFileOpensThroughTheOpenSequenceUnderTheBusyCursor) {
    const std::string file = writeDocument("dropped.xml", "Dropped");
    const auto data = files({file});
    ASSERT_TRUE(dragAndDrop(form_.get(), data.get()));
    // The file opens once the drop is over, with the busy cursor shown while
    // pending events run first.
    std::optional<Qt::CursorShape> cursorDuringOpen;
    // Queued before processEvents, this runs among the pending events and notes the cursor at that
    // moment. If it never ran, or ran with no override cursor set, the value would not equal
    // WaitCursor and the test would fail.
    QTimer::singleShot(0, [&] {
        const QCursor* c = QApplication::overrideCursor();
        cursorDuringOpen = c ? c->shape() : Qt::ArrowCursor;
    });
    // The drop has been accepted, yet nothing is loaded until events are processed.
    EXPECT_EQ(form_->document().path, "");
    QApplication::processEvents();
    EXPECT_EQ(form_->document().path, file);
    EXPECT_EQ(rootCaption(), "Dropped");
    EXPECT_EQ(form_->document().text.count(), 2u);
    EXPECT_EQ(cursorDuringOpen, Qt::WaitCursor);
    // Null means that each override cursor set was also restored; one left over would keep the
    // whole application looking busy.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(prompts_->errors.empty());
}

TEST_F(DropTest, OfSeveralItemsTheFirstFileOpens) {
    const std::string first = writeDocument("first.xml", "First");
    const std::string second = writeDocument("second.xml", "Second");
    // A folder before the files is passed over.
    const auto data = files({(dir_ / "folder").string(), first, second});
    ASSERT_TRUE(dragAndDrop(form_.get(), data.get()));
    QApplication::processEvents();
    EXPECT_EQ(form_->document().path, first);
    EXPECT_EQ(rootCaption(), "First");
}

TEST_F(DropTest, DragsWithoutALocalFileAreRefused) {
    const std::string file = writeDocument("kept.xml", "Kept");
    // With a document already open, a drag that wrongly opened something would show as a changed
    // path.
    form_->openDocument(file);
    struct Case {
        const char* name;
        std::function<void(QMimeData&)> fill;
    };
    // The first case is text that happens to be a path: only a URL counts as a file, not text that
    // looks like one.
    const std::vector<Case> cases = {
        {"plain text", [](QMimeData& d) { d.setText("/etc/hostname"); }},
        {"web address", [](QMimeData& d) { d.setUrls({QUrl("https://kivora.example.org/invoice.xml")}); }},
        {"folder only", [this](QMimeData& d) { d.setUrls({QUrl::fromLocalFile(QString::fromStdString((dir_ / "folder").string()))}); }},
        {"nothing", [](QMimeData&) {}},
    };
    for (const auto& c : cases) {
        QMimeData data;
        c.fill(data);
        EXPECT_FALSE(dragAndDrop(form_.get(), &data)) << c.name;
        // Without this, an open still waiting in the event queue would go unnoticed.
        QApplication::processEvents();
        EXPECT_EQ(form_->document().path, file) << c.name;
    }
    EXPECT_EQ(rootCaption(), "Kept");
    EXPECT_TRUE(prompts_->errors.empty());
}

TEST_F(DropTest, FileDroppedOnAnEditableBoxOpensButTextStillGoesIntoTheBox) {
    // An editable QLineEdit accepts dropped text by itself, so the window has to catch a file drop
    // before the box handles it.
    QLineEdit* box = form_->Edit13;  // the tax category box takes typing without a document
    ASSERT_FALSE(box->isReadOnly());
    ASSERT_TRUE(box->acceptDrops());

    const std::string file = writeDocument("onbox.xml", "OnTheBox");
    const auto data = files({file});
    ASSERT_TRUE(dragAndDrop(box, data.get()));
    QApplication::processEvents();
    EXPECT_EQ(form_->document().path, file);
    EXPECT_EQ(rootCaption(), "OnTheBox");
    EXPECT_EQ(box->text(), "");  // the file's address was not typed into the box

    QMimeData text;
    text.setText("typed by dropping");
    // The result is left aside, since dragAndDrop also demands a copy; what counts is the text
    // that arrives in the box.
    dragAndDrop(box, &text);
    QApplication::processEvents();
    EXPECT_EQ(box->text(), "typed by dropping");
    EXPECT_EQ(form_->document().path, file);
}
