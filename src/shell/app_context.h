#pragma once

#include "platform/mail/smtp_client.h"
#include "platform/record_database.h"
#include "platform/services.h"
#include "platform/widgets/font_setting.h"

#include <QColor>
#include <QString>
#include <array>

namespace qm {

// The program-wide state of one run, created at start-up and handed to every
// window and handler. Handlers open the record files they need through
// `database`, with `loginKey` (user data) or contentPassword() (the
// numerology content), and reach the desktop only through `services`.
struct AppContext {
    QString programDir;  // the executable's folder; "data" and "data1" lie in it
    // The key text of every login-keyed file, set by the login test from the
    // password typed (see loginKeyOf()); the password itself is not kept.
    QString loginKey;
    int contactCount = 0;
    int currentContactNumber = 0;
    QString searchText;
    // The diary editor's font settings: [0] the format shown by "默认字体",
    // [1] the format applied by "置字体".
    std::array<FontSetting, 2> fontSettings;
    int selectedMessage = 0;  // 1-based row of the mail list, 0 when none
    // The send window's SMTP client with its list of files to attach, and
    // the number of files added since the last clearing; both for the run.
    SmtpClient smtp;
    int attachmentCount = 0;

    RecordDatabase database;
    Services services;

    QString dataFolder() const { return programDir + QStringLiteral("/data"); }
    // program directory + "/data/" + name, the path of a user record file
    QString dataPath(const QString &name) const { return programDir + QStringLiteral("/data/") + name; }
    QString contentPath(const QString &name) const { return programDir + QStringLiteral("/data1/") + name; }
    static QString contentPassword() { return QStringLiteral(QM_CONTENT_PASSWORD); }
};

}  // namespace qm
