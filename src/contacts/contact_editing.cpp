/*
 * Adds, deletes and bulk-edits contacts in the record database, and ends every successful change
 * with frame.displayContact so the count and title follow. Deletion and editing keep a category
 * view in step with the contact file. Delete reads the record's origin key before removing it.
 * Edit snapshots the view's records before the editor runs, so carryCategoryViewChanges can
 * compare afterwards. Errors go through the message service, shown over the frame window.
 */
#include "contacts/contact_editing.h"

#include "contacts/category_filter.h"
#include "contacts/contact_record.h"
#include "platform/record_editor.h"
#include "shell/app_context.h"
#include "shell/shell_files.h"
#include "shell/shell_frame.h"

#include <QFile>

namespace qm {

namespace {

void showError(AppContext &context, ShellFrame &frame, const QString &text)
{
    context.services.messages->show(frame.frameWindow(), MessageRequest::error(text));
}

}  // namespace

bool addContact(AppContext &context, ShellFrame &frame, Contact contact)
{
    RecordDatabase &database = context.database;
    database.closeAll();
    const QString contacts = contactFilePath(context);
    if (database.open(contacts, context.loginKey))
        database.makeCurrent(contacts);
    // Spaces are removed before the empty check, so a name of only spaces is refused as empty.
    contact.name = withoutSpaces(contact.name);
    if (contact.name.isEmpty()) {
        showError(context, frame, QStringLiteral("姓名未输入！"));
        return false;
    }
    if (!database.addRecord(contactValues(contact))) {
        showError(context, frame, QStringLiteral("加入好友失败！"));
        return false;
    }
    // The appended record is the last one, so going to the record count makes it current before
    // the display.
    database.goTo(database.recordCount());
    frame.displayContact();
    return true;
}

std::optional<QByteArray> choosePhotoFile(AppContext &context, QWidget *parent)
{
    const QString fileName = context.services.files->openFile(parent, QString(), QString());
    if (fileName.isEmpty())
        return std::nullopt;
    QFile file(fileName);
    // An unreadable file gives an empty array rather than nullopt, so a caller can tell a cancel
    // from a read failure.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool deleteCurrentContact(AppContext &context, ShellFrame &frame)
{
    RecordDatabase &database = context.database;
    if (database.recordNumber() < 1 || database.recordNumber() > database.recordCount())
        return false;
    const MessageAnswer answer = context.services.messages->show(
        frame.frameWindow(), MessageRequest::question(QStringLiteral("你真的要删除当前好友吗？")));
    if (answer != MessageAnswer::Yes)
        return false;
    // The origin key has to be read before markDeleted and pack change the current record. A key
    // of 0 means there is no contact-file copy to remove.
    const qint64 origin = categoryViewIsCurrent(context) ? database.originKey() : 0;
    database.markDeleted();
    database.pack();
    if (origin != 0)
        applyToContactFile(context, {{origin, {}}});
    context.contactCount = database.recordCount();
    database.goFirst();
    frame.displayContact();
    return true;
}

void modifyContacts(AppContext &context, ShellFrame &frame)
{
    RecordDatabase &database = context.database;
    const bool inCategoryView = categoryViewIsCurrent(context);
    // The snapshot must be taken before the editor runs, because afterwards only the edited
    // records remain to compare with.
    const CategoryViewRecords before = inCategoryView ? categoryViewRecords(context) : CategoryViewRecords();
    runRecordEditor(database, QStringLiteral("通信记录编辑"), frame.frameWindow(), context.services,
                    contactPresentation());
    if (inCategoryView)
        carryCategoryViewChanges(context, before);
    context.contactCount = database.recordCount();
    database.goFirst();
    frame.displayContact();
}

}  // namespace qm
