// quillmere-contacts export DATA-FOLDER FILE.vcf|FILE.csv
// quillmere-contacts import DATA-FOLDER FILE.vcf|FILE.csv
// quillmere-contacts birthdays DATA-FOLDER FILE.ics [YEARS]
// quillmere-contacts --help
//
// Moves the contacts of the contact file "friend" in DATA-FOLDER out to a
// vCard or CSV file, or in from one, or writes their birthday calendar from
// today on (lunar birthdays for YEARS years, 20 when not given, 1 to 100).
// The login password is read as the first line of standard input, never
// from the command line. Prints the summary. Exit status: 0 done (or the
// usage asked for); 1 failed, nothing changed (wrong password, unreadable
// file); 2 a wrong call (the usage is printed on standard error), or
// imported or written, but parts of the file or birthdays could not be read
// (listed).
#include "contacts/birthday_calendar.h"
#include "contacts/birthday_reminder.h"
#include "contacts/contact_transfer.h"
#include "platform/console_password.h"
#include "platform/files/durable_file.h"
#include "shell/login_key.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

namespace {

using namespace qm;

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &errors()
{
    static QTextStream stream(stderr);
    return stream;
}

const char *const kUsage =
    "用法：quillmere-contacts export 数据文件夹 文件.vcf|文件.csv\n"
    "      quillmere-contacts import 数据文件夹 文件.vcf|文件.csv\n"
    "      quillmere-contacts birthdays 数据文件夹 文件.ics [年数]\n"
    "把数据文件夹中的联系人导出到 vCard 或 CSV 文件，或从这样的文件导入；\n"
    "或把他们的生日写成日历文件（农历生日写未来若干年，年数 1 到 100，默认 20）。\n"
    "登录密码从标准输入的第一行读入。\n"
    "安装的程序的数据文件夹是 ~/.local/share/quillmere/data。\n";

// A wrong call: the usage on standard error, exit status 2.
int wrongCall()
{
    errors() << kUsage;
    errors().flush();
    return 2;
}

int exportContacts(RecordDatabase &database, const QString &contactFile, ContactFileFormat format, const QString &target)
{
    database.makeCurrent(contactFile);
    const QList<Contact> contacts = contactsOfCurrentFile(database);
    if (!writeWholeFile(target, writeContactBytes(format, contacts))) {
        errors() << "无法写入文件 " << target << "\n";
        return 1;
    }
    out() << "导出完成：" << contacts.size() << " 位联系人写入 " << target << "\n";
    return 0;
}

int importContacts(RecordDatabase &database, const QString &contactFile, const QString &key,
                   ContactFileFormat format, const QString &source)
{
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        errors() << "无法读取文件 " << source << "\n";
        return 1;
    }
    const ReadContacts read = readContactBytes(format, file.readAll());
    const ImportSummary summary = qm::importContacts(database, contactFile, key, read);
    (summary.failed ? errors() : out()) << summary.text() << "\n";
    if (summary.failed)
        return 1;
    return summary.problems.isEmpty() ? 0 : 2;
}

int exportBirthdays(RecordDatabase &database, const QString &contactFile, const QString &target, int years)
{
    database.makeCurrent(contactFile);
    const QDateTime now = QDateTime::currentDateTime();
    const BirthdayCalendar calendar = birthdayCalendar(birthTextsOfCurrentFile(database), now.date(), years, now);
    if (!writeWholeFile(target, calendar.text)) {
        errors() << "无法写入文件 " << target << "\n";
        return 1;
    }
    out() << birthdayCalendarSummary(calendar, target, years) << "\n";
    return calendar.unreadable.isEmpty() ? 0 : 2;
}

// YEARS of the birthdays command: a whole number from 1 to 100.
std::optional<int> calendarYears(const QStringList &arguments)
{
    if (arguments.size() == 4)
        return birthdayCalendarYears;
    bool number = false;
    const int years = arguments[4].toInt(&number);
    if (!number || years < 1 || years > birthdayCalendarMostYears)
        return std::nullopt;
    return years;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 2 && arguments[1] == QStringLiteral("--help")) {
        out() << kUsage;
        return 0;
    }
    const bool birthdays = arguments.size() >= 2 && arguments[1] == QStringLiteral("birthdays");
    if (birthdays ? arguments.size() != 4 && arguments.size() != 5
                  : arguments.size() != 4 || (arguments[1] != QStringLiteral("export") &&
                                              arguments[1] != QStringLiteral("import")))
        return wrongCall();
    const std::optional<ContactFileFormat> format = contactFileFormat(arguments[3]);
    if (!birthdays && !format) {
        errors() << "文件名须以 .vcf 或 .csv 结尾：" << arguments[3] << "\n";
        return wrongCall();
    }
    const std::optional<int> years = birthdays ? calendarYears(arguments) : std::nullopt;
    if (birthdays && !years) {
        errors() << "年数须是 1 到 " << birthdayCalendarMostYears << " 的整数：" << arguments[4] << "\n";
        return wrongCall();
    }
    const QString contactFile = QDir(arguments[2]).filePath(QStringLiteral("friend"));
    const std::optional<QString> key = loginKeyOf(arguments[2], readPasswordLine());
    RecordDatabase database;
    if (!key || !database.open(contactFile, *key)) {
        errors() << "登录失败：密码不对，或 " << arguments[2] << " 里没有联系人文件\n";
        return 1;
    }
    const int status = birthdays ? exportBirthdays(database, contactFile, arguments[3], *years)
                       : arguments[1] == QStringLiteral("export")
                           ? exportContacts(database, contactFile, *format, arguments[3])
                           : importContacts(database, contactFile, *key, *format, arguments[3]);
    out().flush();
    errors().flush();
    return status;
}
