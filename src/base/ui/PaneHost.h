#pragma once
// What a pane asks of the window it sits in: the boxes and dialogs, and the
// interface language. Panes see this much of the window and no more.

#include "base/ui/Prompts.h"

#include <exception>
#include <string>

namespace kivora {

class PaneHost {
public:
    virtual ~PaneHost() = default;
    virtual Prompts& prompts() = 0;
    // Vertaal (translate): an interface text in the language in force.
    virtual std::string Vertaal(const std::string& text) = 0;
};

// Runs a handler: an exception becomes the error box and the program goes on.
// Every slot runs its handler through here, so none escapes into the event loop.
template <class F>
void guarded(Prompts& prompts, F&& handler) noexcept {
    try {
        handler();
    } catch (const std::exception& e) {
        prompts.error(e.what());
    } catch (...) {
        prompts.error("Unknown error");
    }
}

} // namespace kivora
