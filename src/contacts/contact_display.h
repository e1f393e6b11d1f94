#pragma once

class QString;

namespace qm {

struct AppContext;
class FindPage;
class ShellFrame;

// The contact display: shows the current record of the current record file
// on the find page (empty values when there is none), takes the contact
// count and the current contact number from the current file, rewrites the
// title line and sets the window caption back to "Quillmere".
void displayContact(AppContext &context, FindPage &page, ShellFrame &frame);

// Previous and next first reach the address book when the contact file is
// not current and no category view of a chosen category is (after the
// login or a tab change): they open the file `category` names (the category
// filter runs again for a category; an empty text stands for "全部"),
// display its first contact, and move from there.

// One record back and the display; does nothing at or before the first.
void showPreviousContact(AppContext &context, ShellFrame &frame, const QString &category);

// One record forward and the display, while the current record number is
// below the contact count last taken (not a fresh count); otherwise nothing.
void showNextContact(AppContext &context, ShellFrame &frame, const QString &category);

}  // namespace qm
