/*
 * Reads and writes the single record of the mail settings file, opened with the login key. The
 * field numbers in SettingsField follow the order of mailSettingsFields, and both loading and
 * saving work only on the first record.
 */
#include "mail/mail_settings.h"

#include "platform/record_database.h"
#include "shell/app_context.h"
#include "shell/shell_files.h"

#include <QFile>

namespace qm {
namespace {

// Numbers start at 1, matching the first name in mailSettingsFields.
enum SettingsField { Pop3ServerField = 1, Pop3PortField, SmtpServerField, SmtpPortField, SenderField };

}  // namespace

QList<FieldSpec> mailSettingsFields()
{
    QList<FieldSpec> fields;
    for (const char *name : {"POP3服务器", "POP3端口", "SMTP服务器", "SMTP端口", "发信人地址"})
        fields.append({QString::fromUtf8(name), FieldType::Text});
    return fields;
}

MailSettings loadMailSettings(const AppContext &context)
{
    RecordDatabase database;
    const QString path = mailSettingsPath(context);
    if (!database.open(path, context.loginKey))
        return {};
    database.makeCurrent(path);
    database.goFirst();
    // The values must follow the member order of MailSettings, since the struct is filled by
    // aggregate initialization.
    return {database.field(Pop3ServerField).toString(), database.field(Pop3PortField).toString(),
            database.field(SmtpServerField).toString(), database.field(SmtpPortField).toString(),
            database.field(SenderField).toString()};
}

bool saveMailSettings(const AppContext &context, const MailSettings &settings)
{
    RecordDatabase database;
    const QString path = mailSettingsPath(context);
    // The file on disk carries the .edb suffix that the path leaves off.
    if (!QFile::exists(path + QStringLiteral(".edb")))
        RecordDatabase::create(path, context.loginKey, mailSettingsFields());
    if (!database.open(path, context.loginKey))
        return false;
    database.makeCurrent(path);
    const QVariantList values = {settings.pop3Server, settings.pop3Port, settings.smtpServer, settings.smtpPort,
                                 settings.sender};
    // A new file gets its first record; later saves overwrite that record.
    if (database.recordCount() == 0)
        return database.addRecord(values);
    database.goFirst();
    database.modifyRecord(values);
    return true;
}

}  // namespace qm
