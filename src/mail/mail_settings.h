#pragma once

#include "platform/record_database.h"

#include <QString>

namespace qm {

struct AppContext;

// The mail servers the user last used, kept in the mail settings file of
// the data folder (keyed with the login password, like the account files).
// Empty texts stand for nothing saved.
struct MailSettings {
    QString pop3Server;
    QString pop3Port;
    QString smtpServer;
    QString smtpPort;
    QString sender;
};

// The fields of the mail settings file, in order.
QList<FieldSpec> mailSettingsFields();

// The saved settings; all empty when the file cannot be opened.
MailSettings loadMailSettings(const AppContext &context);
// Overwrites the saved settings, making the file first in a data folder
// from before it existed; false when it cannot be written.
bool saveMailSettings(const AppContext &context, const MailSettings &settings);

}  // namespace qm
