/*
 * Checks the count of running background jobs and the wait for them to end. started() gives a
 * handle that finished() takes back, and waitUntilIdle() keeps handling events until no job is
 * left, which is why timers can finish the jobs during the wait.
 */
#include "base/ui/BackgroundWork.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kivora;

TEST(BackgroundWork, WaitingReturnsOnceTheLastJobHasFinished) {
    BackgroundWork work;
    const auto drawing = work.started(QStringLiteral("drawing"));
    const auto checks = work.started(QStringLiteral("checks"));
    EXPECT_EQ(work.pending(), (std::vector<QString>{QStringLiteral("drawing"), QStringLiteral("checks")}));

    bool checksDone = false;
    QTimer::singleShot(10, [&] { work.finished(drawing); });
    QTimer::singleShot(40, [&] {
        checksDone = true;
        work.finished(checks);
    });
    QElapsedTimer clock;
    clock.start();
    work.waitUntilIdle();
    EXPECT_TRUE(checksDone);
    EXPECT_TRUE(work.idle());
    // Returning after the first job would take about 10 ms and fail here; the last job ends at
    // about 40, which leaves some slack.
    EXPECT_GE(clock.elapsed(), 30);
}

TEST(BackgroundWork, IdleWaitReturnsAtOnceAndStrayFinishesAreIgnored) {
    BackgroundWork work;
    work.waitUntilIdle();  // nothing pending: no event loop that nobody ends
    const auto job = work.started(QStringLiteral("job"));
    // A handle that was never given out must not end the real job.
    work.finished(job + 100);
    EXPECT_FALSE(work.idle());
    work.finished(job);
    work.finished(job);
    EXPECT_TRUE(work.idle());
    work.waitUntilIdle();
}

// A wait started while another waits (a job's handler that waits in turn):
// both end when the work is done.
TEST(BackgroundWork, NestedWaitsBothEnd) {
    BackgroundWork work;
    const auto outer = work.started(QStringLiteral("outer"));
    bool innerReturned = false;
    QTimer::singleShot(5, [&] {
        const auto inner = work.started(QStringLiteral("inner"));
        QTimer::singleShot(5, [&work, outer, inner] {
            work.finished(inner);
            work.finished(outer);
        });
        // Runs inside the outer wait's event handling, so the outer wait cannot return before this
        // one does.
        work.waitUntilIdle();
        innerReturned = true;
    });
    work.waitUntilIdle();
    EXPECT_TRUE(innerReturned);
    EXPECT_TRUE(work.idle());
}
