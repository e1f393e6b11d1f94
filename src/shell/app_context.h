#pragma once

#include "platform/mail/smtp_client.h"
#include "platform/record_database.h"
#include "platform/services.h"
#include "platform/widgets/font_setting.h"
#include "shell/program_folders.h"

#include <QColor>
#include <QFile>
#include <QString>
#include <array>

namespace qm {

// The program-wide state of one run, created at start-up and handed to every
// window and handler. Handlers open the record files they need through
// `database`, with `loginKey` (user data) or contentPassword() (the
// numerology content), and reach the desktop only through `services`.
struct AppContext {
    // Where shipped files are read and the user's files kept (the layout
    // rule is in program_folders.h).
    ProgramFolders folders;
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

    QString dataFolder() const { return folders.user + QStringLiteral("/data"); }
    // user folder + "/data/" + name, the path of a user record file
    QString dataPath(const QString &name) const { return folders.user + QStringLiteral("/data/") + name; }
    // The content file name: the user's own copy when there is one (an
    // edited stroke file, a restored content folder), else the shipped one.
    QString contentPath(const QString &name) const
    {
        const QString own = folders.user + QStringLiteral("/data1/") + name;
        return QFile::exists(own + QStringLiteral(".edb")) ? own : folders.shipped + QStringLiteral("/data1/") + name;
    }
    // A shipped file by its path below the shipped folder ("data/ysz.grd").
    QString shippedPath(const QString &relative) const { return folders.shipped + QLatin1Char('/') + relative; }
    static QString contentPassword() { return QStringLiteral(QM_CONTENT_PASSWORD); }
};

}  // namespace qm
