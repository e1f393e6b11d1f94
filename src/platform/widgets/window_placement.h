#pragma once

class QWidget;

namespace qm {

// Moves a top-level window that is no dialog (borderless or framed), before
// it is shown, so that it is centred over the window of `over` (over the
// screen when `over` is null) and lies wholly on that screen's available area, shifted inwards where
// centring would leave it. With or without a window manager the window then
// opens where the user is looking. Dialogs with a parent need none of this:
// the toolkit centres them so when they are first shown.
void centreOver(QWidget *window, const QWidget *over);

}  // namespace qm
