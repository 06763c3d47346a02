#include "base/ui/AfterFirstPaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace kivora {

namespace {

// Watches the window for its first paint event. A window is painted before
// its children, so the work is queued behind the whole pass; owned by the
// window, it goes with it.
class FirstPaintWatcher final : public QObject {
public:
    FirstPaintWatcher(QWidget& window, std::function<void()> work) : QObject(&window), work_(std::move(work)) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !queued_) {
            queued_ = true;
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                const std::function<void()> work = std::move(work_);
                deleteLater();
                work();
            });
        }
        return false;
    }

private:
    std::function<void()> work_;
    bool queued_ = false;
};

} // namespace

void runAfterFirstPaint(QWidget& window, std::function<void()> work) { new FirstPaintWatcher(window, std::move(work)); }

} // namespace kivora
