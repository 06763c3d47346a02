#pragma once
// The program's one set of MuPDF locks: real mutexes, shared by every library
// context it makes (the preview's and each comparison's). Each context stays
// with the thread that made it; the locks guard what MuPDF keeps for the whole
// process beside its contexts (the text shaper's allocator hook among them),
// which two contexts on two threads would otherwise reach at once.
// Include after <mupdf/fitz.h>.

namespace kivora {

const fz_locks_context* sharedFzLocks();

} // namespace kivora
