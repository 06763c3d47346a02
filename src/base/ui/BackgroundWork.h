#pragma once
// The work a window goes on with after its first paint (drawing the rest of a
// page, checks, comparisons). Each job registers when it starts and reports
// when it has finished, so that whoever needs the finished window (the
// headless commands) waits for all of it in one place.

#include <QString>

#include <cstdint>
#include <map>
#include <vector>

class QEventLoop;

namespace kivora {

class BackgroundWork {
public:
    using Job = std::uint64_t;

    // A job has started; name says what it does.
    Job started(QString name);
    // The job has finished. Called on the GUI thread: a worker thread posts it
    // back (QMetaObject::invokeMethod). A job that is not pending is ignored.
    void finished(Job job);

    bool idle() const { return pending_.empty(); }
    // The names of the jobs still running, oldest first.
    std::vector<QString> pending() const;

    // Runs the event loop until no job is pending; returns at once when none is.
    void waitUntilIdle();

private:
    std::map<Job, QString> pending_;
    Job next_ = 1;
    QEventLoop* waiting_ = nullptr;  // the innermost waitUntilIdle's loop
};

} // namespace kivora
