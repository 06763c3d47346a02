/*
 * Checks that work handed to runAfterFirstPaint waits until the window has been painted, then runs
 * once from the event loop. One case shows a real window and counts the paints of a child; the
 * other sends a paint event by hand, so that the window can be destroyed between the paint and the
 * queued work.
 */
#include "base/ui/AfterFirstPaint.h"

#include <QApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

using namespace kivora;

namespace {

// A child that counts its paints: the work must come after the whole window's.
class CountingLabel : public QLabel {
public:
    using QLabel::QLabel;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        QLabel::paintEvent(event);
    }
};

} // namespace

TEST(AfterFirstPaint, RunsOnceAfterTheWindowAndItsChildrenWerePainted) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* child = new CountingLabel(QStringLiteral("text"), &window);
    layout->addWidget(child);
    int runs = 0;
    // Starts at -1 so that work that never ran differs from work that ran before the child was
    // painted, which would give 0.
    int childPaintsSeen = -1;
    runAfterFirstPaint(window, [&] {
        ++runs;
        childPaintsSeen = child->paints;
    });
    QApplication::processEvents();
    EXPECT_EQ(runs, 0) << "ran before the window was shown";

    window.resize(200, 100);
    window.show();
    EXPECT_EQ(runs, 0) << "ran inside show()";
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, 5000));
    EXPECT_GE(childPaintsSeen, 1);

    // Later paints, and a second showing, run nothing more.
    window.update();
    window.hide();
    window.show();
    window.repaint();
    QTest::qWait(50);
    EXPECT_EQ(runs, 1);
}

TEST(AfterFirstPaint, QueuedWorkRunsUnlessTheWindowIsDestroyedFirst) {
    for (const bool destroy : {false, true}) {
        int runs = 0;
        auto window = std::make_unique<QWidget>();
        runAfterFirstPaint(*window, [&] { ++runs; });
        QPaintEvent paint(QRect(0, 0, 10, 10));
        // sendEvent delivers before it returns, so the work is queued by now but cannot have run.
        QApplication::sendEvent(window.get(), &paint);
        EXPECT_EQ(runs, 0) << "ran inside the paint";
        if (destroy) window.reset();
        QTest::qWait(50);
        EXPECT_EQ(runs, destroy ? 0 : 1) << "destroyed: " << destroy;
    }
}
