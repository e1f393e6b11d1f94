#pragma once

class QWidget;

namespace qm::test {

// True when the window's outline leaves out each of its four corner pixels
// and keeps its centre.
bool cutAtEveryCorner(const QWidget *window);

// True when the window is centred over the window of `over`, shifted inwards
// where it would leave the available area of its screen, within the width
// of a window frame.
bool centredOver(const QWidget *window, const QWidget *over);

// Activates the window and presses Escape in it, as a user without a window
// manager would close it; true when the window is then closed.
bool closesOnEscape(QWidget *window);

}  // namespace qm::test
