#include "contacts/contact_display.h"

#include "contacts/contact_record.h"
#include "contacts/find_page.h"
#include "shell/app_context.h"
#include "shell/shell_frame.h"

#include <QWidget>

namespace qm {

void displayContact(AppContext &context, FindPage &page, ShellFrame &frame)
{
    const RecordDatabase &database = context.database;
    if (database.recordNumber() >= 1 && database.recordNumber() <= database.recordCount())
        page.showContact(readCurrentContact(database));
    else
        page.showNoContact();
    context.contactCount = context.database.recordCount();
    context.currentContactNumber = context.database.recordNumber();
    frame.refreshTitle();
    frame.frameWindow()->setWindowTitle(QStringLiteral("Quillmere"));
}

void showPreviousContact(AppContext &context, ShellFrame &frame)
{
    if (context.database.recordNumber() <= 1)
        return;
    context.database.skip(-1);
    frame.displayContact();
}

void showNextContact(AppContext &context, ShellFrame &frame)
{
    if (context.database.recordNumber() >= context.contactCount)
        return;
    context.database.skip(1);
    frame.displayContact();
}

}  // namespace qm
