// lunar-table FROM TO: one tab-separated line per day from FROM to TO
// (dates as 2024-02-10): the date, lunar year, lunar month, 1 for a leap
// month else 0, lunar day, the day's name as the calendar window shows it,
// the solar term of the day with its instant (UTC+8, to the minute) or "-",
// and the four pillars at 12:00.
//
// lunar-table --help: prints the usage.
//
// lunar-table --pillars: reads moments ("2024-02-04 16:27" or with seconds)
// from standard input and prints each with its four pillars.
#include "platform/calendar/lunar_calendar.h"

#include <QDate>
#include <QDateTime>
#include <QTextStream>
#include <cstdio>

namespace {

using namespace qm;

QTextStream &errors()
{
    static QTextStream stream(stderr);
    return stream;
}

QString rangeText()
{
    return lunar::firstSupportedDay().toString(Qt::ISODate) + QStringLiteral(" to ")
           + lunar::lastSupportedDay().toString(Qt::ISODate);
}

int printDays(const QString &fromText, const QString &toText)
{
    const QDate from = QDate::fromString(fromText, Qt::ISODate);
    const QDate to = QDate::fromString(toText, Qt::ISODate);
    for (const auto &[text, date] : {std::pair{fromText, from}, std::pair{toText, to}}) {
        if (!date.isValid()) {
            errors() << "lunar-table: " << text << " is not a date like 2024-02-10\n";
            return 2;
        }
        if (!lunar::supports(date)) {
            errors() << "lunar-table: " << text << " is out of range (" << rangeText() << ")\n";
            return 1;
        }
    }
    if (from > to) {
        errors() << "lunar-table: " << fromText << " is after " << toText << "\n";
        return 2;
    }
    QTextStream out(stdout);
    for (QDate date = from; date <= to; date = date.addDays(1)) {
        const lunar::LunarDate lunarDate = *lunar::lunarDate(date);
        const auto term = lunar::solarTermOn(date);
        const QString termText = term ? lunar::termName(term->longitude) + QLatin1Char(' ')
                                            + term->instant.toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                      : QStringLiteral("-");
        out << date.toString(Qt::ISODate) << '\t' << lunarDate.year << '\t' << lunarDate.month << '\t'
            << (lunarDate.leap ? 1 : 0) << '\t' << lunarDate.day << '\t' << lunar::calendarDayName(lunarDate) << '\t'
            << termText << '\t' << lunar::fourPillars(QDateTime(date, QTime(12, 0)))->joined() << '\n';
    }
    return 0;
}

int printPillars()
{
    QTextStream in(stdin);
    QTextStream out(stdout);
    int result = 0;
    QString line;
    while (in.readLineInto(&line)) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        QDateTime moment = QDateTime::fromString(line, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!moment.isValid())
            moment = QDateTime::fromString(line, QStringLiteral("yyyy-MM-dd HH:mm"));
        const auto pillars = lunar::fourPillars(moment);
        if (!moment.isValid()) {
            errors() << "lunar-table: " << line << " is not a moment like 2024-02-04 16:27\n";
            result = 2;
        } else if (!pillars) {
            errors() << "lunar-table: " << line << " is out of range (" << rangeText() << ")\n";
            result = 1;
        } else {
            out << line << '\t' << pillars->joined() << '\n';
        }
    }
    return result;
}

}  // namespace

int main(int argc, char **argv)
{
    const char *const usage = "usage: lunar-table FROM TO (dates as 2024-02-10)\n"
                              "       lunar-table --pillars < moments (2024-02-04 16:27)\n";
    const QString first = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (argc == 2 && first == QStringLiteral("--help")) {
        QTextStream(stdout) << usage;
        return 0;
    }
    if (argc == 2 && first == QStringLiteral("--pillars"))
        return printPillars();
    if (argc != 3) {
        errors() << usage;
        return 2;
    }
    return printDays(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
}
