/*
 * Runs the import and export menu commands between the user's chosen files and the contact
 * records. Import reads the whole file, picks a format, closes every open file and hands the bytes
 * to importContacts. It then makes sure the contact file is open and current before showing it.
 * Export gathers the shown or current contacts, asks for a name, falls back to vCard and writes
 * the whole file. Every outcome is reported through the message service.
 */
#include "contacts/contact_transfer_commands.h"

#include "contacts/contact_transfer.h"
#include "platform/files/durable_file.h"
#include "shell/app_context.h"
#include "shell/shell_files.h"
#include "shell/shell_frame.h"

#include <QFile>

namespace qm {

namespace {

QString fileFilter()
{
    // The first entry covers both formats; the other two narrow to one.
    return QStringLiteral("联系人文件 (*.vcf *.csv);;vCard 文件 (*.vcf);;CSV 文件 (*.csv)");
}

void tell(AppContext &context, ShellFrame &frame, const MessageRequest &request)
{
    context.services.messages->show(frame.frameWindow(), request);
}

}  // namespace

void importContactsFromFile(AppContext &context, ShellFrame &frame)
{
    const QString fileName =
        context.services.files->openFile(frame.frameWindow(), QStringLiteral("导入联系人"), fileFilter());
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        tell(context, frame, MessageRequest::error(QStringLiteral("无法读取文件“%1”。").arg(fileName)));
        return;
    }
    const QByteArray bytes = file.readAll();
    // A file named otherwise is taken for what its content looks like.
    const ContactFileFormat format = contactFileFormat(fileName).value_or(
        bytes.contains("BEGIN:VCARD") || bytes.contains("begin:vcard") ? ContactFileFormat::VCard
                                                                       : ContactFileFormat::Csv);
    RecordDatabase &database = context.database;
    // importContacts opens the contact file itself, so everything open, including the category
    // view, is closed first.
    database.closeAll();
    const QString path = contactFilePath(context);
    const ImportSummary summary = importContacts(database, path, context.loginKey, readContactBytes(format, bytes));
    tell(context, frame,
         summary.failed ? MessageRequest::error(summary.text())
                        : MessageRequest{summary.text(), QStringLiteral("导入联系人"), MessageIcon::Information,
                                         MessageButtons::Ok});
    // After a failed import the file has been closed, so it is reopened here. That way the frame
    // still shows the contacts when the open succeeds.
    if (!database.isOpen(path) && database.open(path, context.loginKey))
        database.makeCurrent(path);
    if (database.isOpen(path)) {
        database.goFirst();
        // The count is refreshed because the import may have added records.
        context.contactCount = database.recordCount();
        frame.displayContact();
    }
}

void exportContactsToFile(AppContext &context, ShellFrame &frame, ExportScope scope)
{
    RecordDatabase &database = context.database;
    const bool showsContacts =
        database.currentPath() == contactFilePath(context) || database.currentPath() == categoryViewPath(context);
    // When neither the contact file nor the category view is current, the whole contact file is
    // opened and used from its first record.
    if (!showsContacts && database.open(contactFilePath(context), context.loginKey)) {
        database.makeCurrent(contactFilePath(context));
        database.goFirst();
    }
    QList<Contact> contacts;
    if (scope == ExportScope::Current) {
        // A cursor before the first or past the last record reads nothing, and that case ends with
        // the notice below.
        if (database.recordNumber() >= 1 && database.recordNumber() <= database.recordCount())
            contacts.append(readCurrentContact(database));
    } else {
        contacts = contactsOfCurrentFile(database);
    }
    if (contacts.isEmpty()) {
        tell(context, frame, MessageRequest::notice(QStringLiteral("没有可以导出的联系人。")));
        return;
    }
    const QString presetName = scope == ExportScope::Current ? contacts.first().name + QStringLiteral(".vcf")
                                                             : QStringLiteral("联系人.vcf");
    QString fileName = context.services.files->saveFile(frame.frameWindow(), QStringLiteral("导出联系人"),
                                                        presetName, fileFilter());
    if (fileName.isEmpty())
        return;
    std::optional<ContactFileFormat> format = contactFileFormat(fileName);
    if (!format) {
        // A name with no known extension is written as vCard, and the extension is added so that
        // the file name agrees.
        fileName += QStringLiteral(".vcf");
        format = ContactFileFormat::VCard;
    }
    if (!writeWholeFile(fileName, writeContactBytes(*format, contacts))) {
        tell(context, frame, MessageRequest::error(QStringLiteral("无法写入文件“%1”。").arg(fileName)));
        return;
    }
    tell(context, frame,
         MessageRequest{QStringLiteral("已导出 %1 位联系人到“%2”。").arg(contacts.size()).arg(fileName),
                        QStringLiteral("导出联系人"), MessageIcon::Information, MessageButtons::Ok});
}

}  // namespace qm
