#pragma once

namespace qm {

struct AppContext;
class FindPage;
class ShellFrame;

// The contact display: shows the current record of the current record file
// on the find page (empty values when there is none), takes the contact
// count and the current contact number from the current file, rewrites the
// title line and sets the window caption back to "Quillmere".
void displayContact(AppContext &context, FindPage &page, ShellFrame &frame);

// One record back and the display; does nothing at or before the first.
void showPreviousContact(AppContext &context, ShellFrame &frame);

// One record forward and the display, while the current record number is
// below the contact count last taken (not a fresh count); otherwise nothing.
void showNextContact(AppContext &context, ShellFrame &frame);

}  // namespace qm
