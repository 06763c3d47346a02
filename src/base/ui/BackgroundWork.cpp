/*
 * Keeps the running jobs in a map by rising number, and lets a caller spin an event loop until the
 * last one reports back.
 */
#include "base/ui/BackgroundWork.h"

#include <QEventLoop>

namespace kivora {

BackgroundWork::Job BackgroundWork::started(QString name) {
    const Job job = next_++;
    pending_.emplace(job, std::move(name));
    return job;
}

void BackgroundWork::finished(Job job) {
    if (pending_.erase(job) == 0) return;
    if (idle() && waiting_) waiting_->quit();
}

std::vector<QString> BackgroundWork::pending() const {
    std::vector<QString> names;
    for (const auto& [job, name] : pending_) names.push_back(name);
    return names;
}

void BackgroundWork::waitUntilIdle() {
    // Work run by this loop may itself wait, so the outer loop is kept and restored afterwards.
    QEventLoop* const outer = waiting_;
    QEventLoop loop;
    waiting_ = &loop;
    while (!idle()) loop.exec();
    waiting_ = outer;
    // A wait further out is over too.
    if (outer) outer->quit();
}

} // namespace kivora
