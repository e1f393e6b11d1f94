#pragma once

#include <QString>

class QWidget;

namespace qm {

struct AppContext;

// What the main window offers the pages of its tabs and the menu commands.
class ShellFrame {
public:
    virtual ~ShellFrame() = default;
    // The main window, as parent of dialogs and message boxes.
    virtual QWidget *frameWindow() = 0;
    virtual QString selectedTabCaption() const = 0;
    // Title line from the current record file's record number, the contact
    // count and the selected tab's caption.
    virtual void refreshTitle() = 0;
    // The contact display on the find tab: shows the current record of the
    // current record file and refreshes the contact counters and the title.
    virtual void displayContact() = 0;
    // Empties the category view, closes every record file and ends the program.
    virtual void endEmptyingCategoryView() = 0;
};

// Opens the record file at path with the login password, makes it current
// at its first record and runs the contact display.
void displayFirstContactOf(AppContext &context, ShellFrame &frame, const QString &path);

}  // namespace qm
