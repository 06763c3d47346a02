// Files dropped on the main window from a file manager open through the open
// sequence, under the busy cursor; of several files the first is opened.
//
// The window accepts drops itself, and the child controls that take drops of
// their own (the editable boxes, the text views) hand file drops to it, so a
// file can be dropped anywhere on the window; dropped text still goes into
// the box it was dropped on.

#include "app/ui/Hoofd.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

namespace kivora {

namespace {

// The first dropped item that names a local file (folders and remote
// addresses are passed over), as a path in the file system's encoding.
std::optional<std::string> droppedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return std::nullopt;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (path.isEmpty() || QFileInfo(path).isDir()) continue;
        return QFile::encodeName(path).toStdString();
    }
    return std::nullopt;
}

// Accepts a drag that carries a file; anything else is left to the widget.
bool acceptFileDrag(QDropEvent* event) {
    if (!droppedFile(event->mimeData())) return false;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

// Accepts a file drop and opens the file once the drop has finished, so the
// file manager is not kept waiting while the document loads.
bool acceptFileDrop(TForm1& form, QDropEvent* event) {
    const std::optional<std::string> file = droppedFile(event->mimeData());
    if (!file) return false;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    QTimer::singleShot(0, &form, [&form, path = *file] {
        form.guard([&] {
            BusyCursor busy;
            QApplication::processEvents();
            form.openDocument(path);
        });
    });
    return true;
}

// Sits on the child controls that accept drops and takes the file drops off them.
class FileDropRouter final : public QObject {
public:
    explicit FileDropRouter(TForm1& form) : QObject(&form), form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
            return acceptFileDrag(static_cast<QDropEvent*>(event));
        case QEvent::Drop:
            return acceptFileDrop(form_, static_cast<QDropEvent*>(event));
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    TForm1& form_;
};

} // namespace

void TForm1::setupDrop() {
    setAcceptDrops(true);
    auto* router = new FileDropRouter(*this);
    for (QWidget* child : findChildren<QWidget*>()) {
        // Separate windows (the about and settings windows) keep their own drops.
        if (child->acceptDrops() && child->window() == this) child->installEventFilter(router);
    }
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (!acceptFileDrag(event)) QMainWindow::dragEnterEvent(event);
}

void TForm1::dropEvent(QDropEvent* event) {
    if (!acceptFileDrop(*this, event)) QMainWindow::dropEvent(event);
}

} // namespace kivora
