#pragma once
// One MuPDF call under fz_try, as every caller in the program makes them.
// Include after <mupdf/fitz.h>.

#include <string>

namespace kivora {

// Runs the call; on a library error returns false and gives MuPDF's message.
// The caller throws its C++ exception afterwards, once MuPDF has unwound its
// own stack. Kept out of line, and the calls passed in own nothing with a
// destructor, so the library's longjmp skips no C++ clean-up.
template <class Call>
[[gnu::noinline]] bool fzCall(fz_context* ctx, std::string& error, Call&& call) {
    volatile bool failed = false;
    fz_try(ctx) { call(); }
    fz_catch(ctx) { failed = true; }
    if (failed) {
        const char* message = fz_caught_message(ctx);
        error = message && *message ? message : "unknown library error";
    }
    return !failed;
}

} // namespace kivora
