/*
 * Backs MuPDF's numbered locks with static mutexes, reached through two callbacks.
 */
#include <mupdf/fitz.h>

#include "pdf/FzLocks.h"

#include <mutex>

namespace kivora {

namespace {

// Not recursive: a thread must not lock an index it already holds.
std::mutex gLocks[FZ_LOCK_MAX];

void lockOne(void*, int lock) { gLocks[lock].lock(); }
void unlockOne(void*, int lock) { gLocks[lock].unlock(); }

const fz_locks_context kLocks{nullptr, lockOne, unlockOne};

} // namespace

const fz_locks_context* sharedFzLocks() { return &kLocks; }

} // namespace kivora
