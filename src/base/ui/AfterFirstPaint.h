#pragma once
// Work that a window's first showing does not need, put off until the window
// has been painted once.

#include <functional>

class QWidget;

namespace kivora {

// Runs work once, from the event loop, after window was first painted (the
// window's own paint and its children's in the same pass). Call it before the
// window is shown. Nothing runs when the window is destroyed first.
void runAfterFirstPaint(QWidget& window, std::function<void()> work);

} // namespace kivora
