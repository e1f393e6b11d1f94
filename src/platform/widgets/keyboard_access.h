#pragma once

#include <QString>

class QWidget;
class QTextEdit;

namespace qm {

// Makes a window usable from the keyboard and by screen readers. Call once,
// when the window's controls are built; the window applies it again when it
// is first shown, after its layouts have placed their controls.
// - Each input control (line, spin, date and combo boxes, text boxes, lists,
//   grids) that its window left unnamed takes the label beside it as its
//   buddy and that label's text as its accessible name (captionName()): the
//   caption that ends just left of it on its first line, or that stands just
//   above it from its left edge. The one input of a titled group box without
//   a caption takes the group's title. The window names every other input.
// - Tab visits the controls in reading order: each container's controls line
//   by line from top to bottom and left to right, a container's controls at
//   the container's place, a laid-out container's in the order of creation,
//   a tab control's tabs before its page, a control's own controls (such as
//   a calendar's header buttons) before the control. A window that gives no control
//   the focus opens with it on its first control after the close and
//   minimise buttons.
// - Tab in a multi-line text box moves on; Ctrl+Tab types a tab there. Tab
//   in a list or table moves on too; the arrows move between its cells.
// - Enter or Space presses the command button that has the focus. Elsewhere
//   in a dialog, Enter presses only a push button set as its default: no
//   button becomes the default by being first or by taking the focus.
void makeKeyboardAccessible(QWidget *window);

// Keeps Tab as text in `box`, for boxes whose text holds tabs; Ctrl+Tab
// moves on from it instead. Call after makeKeyboardAccessible().
void keepTabAsText(QTextEdit *box);

// From now on, a ring surrounds whichever control has the keyboard focus,
// drawn in a dark and a light line so that it shows over every background
// picture and every skin. A second call changes nothing.
void showFocusRing();

// The accessible name a caption gives: its text without mnemonic marks,
// without the colon at its end and without the spaces that spread Chinese
// characters apart ("邮 件 标 题：" gives "邮件标题").
QString captionName(const QString &caption);

}  // namespace qm
