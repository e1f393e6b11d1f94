#pragma once

#include <functional>

class QWidget;

namespace qm {

// Makes Escape (without modifiers), pressed in the top-level `window` and
// left unused by the control that has the focus, run `close` (the window's
// own close() when empty): a window the program opens can then be closed
// from the keyboard, also where no window manager draws a close control.
// Dialogs have this already.
void closeOnEscape(QWidget *window, std::function<void()> close = {});

}  // namespace qm
