/*
 * Shows the current record on the find page and steps through the address book one record at a
 * time. displayContact reads a contact only when the record number lies in 1..count. It then
 * stores the count and the number in the context, and showNextContact compares against that stored
 * count. Previous and next first call reachAddressBook, which may open the contact file or a
 * category view and display it. They then skip one record and display again.
 */
#include "contacts/contact_display.h"

#include "contacts/category_filter.h"
#include "contacts/contact_record.h"
#include "contacts/find_page.h"
#include "shell/app_context.h"
#include "shell/shell_frame.h"

#include <QWidget>

namespace qm {

void displayContact(AppContext &context, FindPage &page, ShellFrame &frame)
{
    const RecordDatabase &database = context.database;
    // A number of 0 or one past the count leaves the page empty instead of reading a record.
    if (database.recordNumber() >= 1 && database.recordNumber() <= database.recordCount())
        page.showContact(readCurrentContact(database));
    else
        page.showNoContact();
    context.contactCount = context.database.recordCount();
    context.currentContactNumber = context.database.recordNumber();
    frame.refreshTitle();
    frame.frameWindow()->setWindowTitle(QStringLiteral("Quillmere"));
}

namespace {

void reachAddressBook(AppContext &context, ShellFrame &frame, const QString &category)
{
    // A tab change leaves the emptied category view current: without a
    // category chosen, that is no address book to move in.
    const bool chosen = !category.isEmpty() && category != allCategoriesText();
    // Returning here keeps the current record where it was, so the skip starts from it.
    if (contactFileIsCurrent(context) || (chosen && categoryViewIsCurrent(context)))
        return;
    if (chosen)
        filterByCategory(context, category);
    else
        openCategoryFile(context, allCategoriesText());
    frame.displayContact();
}

}  // namespace

void showPreviousContact(AppContext &context, ShellFrame &frame, const QString &category)
{
    reachAddressBook(context, frame, category);
    if (context.database.recordNumber() <= 1)
        return;
    context.database.skip(-1);
    frame.displayContact();
}

void showNextContact(AppContext &context, ShellFrame &frame, const QString &category)
{
    reachAddressBook(context, frame, category);
    if (context.database.recordNumber() >= context.contactCount)
        return;
    context.database.skip(1);
    frame.displayContact();
}

}  // namespace qm
