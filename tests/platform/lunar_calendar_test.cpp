/*
 * Checks the lunar calendar functions at fixed dates. These cover leap-month edges, month starts
 * that fall near midnight or in local mean time before 1929, the names of days, months, terms and
 * years, one solar-term instant, and the four pillars at term and hour boundaries. The supported
 * range runs from 1900 through 2100. The last tests run the lunar-table tool as a separate process
 * and check its exit codes and output. Each _data slot feeds rows to the test of the same name.
 */
#include "platform/calendar/lunar_calendar.h"

#include <QProcess>
#include <QTest>

using namespace qm;

// Fixed points of the calendar that are easy to get wrong; the whole range
// is compared with an independent library by lunar_oracle_test.
class LunarCalendarTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void leapMonths_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<int>("month");
        QTest::newRow("2020 闰四月") << QDate(2020, 5, 23) << QDate(2020, 6, 20) << 4;
        QTest::newRow("2023 闰二月") << QDate(2023, 3, 22) << QDate(2023, 4, 19) << 2;
        QTest::newRow("2025 闰六月") << QDate(2025, 7, 25) << QDate(2025, 8, 22) << 6;
        QTest::newRow("2033 闰十一月") << QDate(2033, 12, 22) << QDate(2034, 1, 19) << 11;
    }
    void leapMonths()
    {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(int, month);
        // The day before the leap month belongs to the ordinary month with the same number.
        const auto before = lunar::lunarDate(first.addDays(-1));
        QVERIFY(before && !before->leap);
        QCOMPARE(before->month, month);
        const auto start = lunar::lunarDate(first);
        QVERIFY(start && start->leap);
        QCOMPARE(start->month, month);
        QCOMPARE(start->day, 1);
        // Day 1 of a leap month is named 闰 followed by the month's name.
        QCOMPARE(lunar::calendarDayName(*start), QStringLiteral("闰") + lunar::monthName(month, false));
        const auto end = lunar::lunarDate(last);
        QVERIFY(end && end->leap);
        // The last day's number equals the span plus one: 23 May to 20 June 2020 gives day 29.
        QCOMPARE(end->day, first.daysTo(last) + 1);
        const auto after = lunar::lunarDate(last.addDays(1));
        QVERIFY(after && !after->leap);
        // The month after the leap is the next month; month % 12 + 1 wraps 12 around to 1.
        QCOMPARE(after->month, month % 12 + 1);
        QCOMPARE(after->day, 1);
    }

    void monthStarts_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("name");
        QTest::newRow("Spring Festival 2027") << QDate(2027, 2, 6) << 2027 << 1 << "正月";
        QTest::newRow("Spring Festival 2030") << QDate(2030, 2, 3) << 2030 << 1 << "正月";
        // The new moon falls at 00:00:40 UTC+8 on the 29th.
        QTest::newRow("ninth month 2057") << QDate(2057, 9, 29) << 2057 << 9 << "九月";
        // Before 1929 in Beijing local mean time: the new moon at 00:01:42
        // UTC+8 on the 18th falls at 23:47:22 on the 17th.
        QTest::newRow("tenth month 1914") << QDate(1914, 11, 17) << 1914 << 10 << "十月";
        QTest::newRow("first month 1916") << QDate(1916, 2, 3) << 1916 << 1 << "正月";
        // The new moon at 23:52 Beijing mean time on 23 April 1906; the
        // almanac of that year began the month on the 24th, and its day counts.
        QTest::newRow("fourth month 1906, as published") << QDate(1906, 4, 24) << 1906 << 4 << "四月";
    }
    void monthStarts()
    {
        QFETCH(QDate, first);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QString, name);
        const auto date = lunar::lunarDate(first);
        QVERIFY(date);
        QCOMPARE(date->year, year);
        QCOMPARE(date->month, month);
        QCOMPARE(date->day, 1);
        QCOMPARE(lunar::calendarDayName(*date), name);
        // The previous day must be day 29 or 30, so the month really starts on this date rather
        // than partway through one.
        QVERIFY(lunar::lunarDate(first.addDays(-1))->day >= 29);
    }

    void names()
    {
        const QStringList days = {QStringLiteral("初一"), QStringLiteral("初十"), QStringLiteral("十一"), QStringLiteral("十九"), QStringLiteral("二十"),
                                  QStringLiteral("廿一"), QStringLiteral("廿九"), QStringLiteral("三十")};
        // The numbers pair up with the expected names above by index.
        const QList<int> numbers = {1, 10, 11, 19, 20, 21, 29, 30};
        for (int i = 0; i < numbers.size(); ++i)
            QCOMPARE(lunar::dayName(numbers[i]), days[i]);
        QCOMPARE(lunar::monthName(1, false), QStringLiteral("正月"));
        QCOMPARE(lunar::monthName(11, false), QStringLiteral("冬月"));
        QCOMPARE(lunar::monthName(12, true), QStringLiteral("闰腊月"));
        // termName takes a solar longitude in degrees.
        QCOMPARE(lunar::termName(315), QStringLiteral("立春"));
        QCOMPARE(lunar::termName(270), QStringLiteral("冬至"));
        QCOMPARE(lunar::yearName(2024), QStringLiteral("甲辰"));
        // yearNumber rises by one a year: 1 for 2020, 5 for 2024 and 12 for 2031.
        QCOMPARE(lunar::yearNumber(2020), 1);   // 庚子
        QCOMPARE(lunar::yearNumber(2024), 5);   // 甲辰
        QCOMPARE(lunar::yearNumber(2031), 12);  // 辛亥
    }

    void solarTerms()
    {
        // solarTermOn returns the term falling on that date, with its longitude and instant.
        const auto spring = lunar::solarTermOn(QDate(2024, 2, 4));
        QVERIFY(spring);
        QCOMPARE(lunar::termName(spring->longitude), QStringLiteral("立春"));
        QCOMPARE(spring->instant.toString(QStringLiteral("yyyy-MM-dd HH:mm")), QStringLiteral("2024-02-04 16:27"));
        // No term falls on the following day, so the result is empty.
        QVERIFY(!lunar::solarTermOn(QDate(2024, 2, 5)));
    }

    void pillarsChangeAtTheirInstants_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("pillars");
        // 立春 2024-02-04 16:27 changes year and month, not the day.
        QTest::newRow("before 立春") << QDateTime(QDate(2024, 2, 4), QTime(16, 26)) << "癸卯 乙丑 戊戌 庚申";
        QTest::newRow("after 立春") << QDateTime(QDate(2024, 2, 4), QTime(16, 28)) << "甲辰 丙寅 戊戌 庚申";
        // 甲辰 day: 子 hour from 00:00 is 甲子; from 23:00 it takes the next
        // day's stem (乙) while the day pillar stays.
        QTest::newRow("00:59 of a 甲 day") << QDateTime(QDate(2024, 2, 10), QTime(0, 59)) << "甲辰 丙寅 甲辰 甲子";
        QTest::newRow("01:00 丑") << QDateTime(QDate(2024, 2, 10), QTime(1, 0)) << "甲辰 丙寅 甲辰 乙丑";
        QTest::newRow("22:59 亥") << QDateTime(QDate(2024, 2, 10), QTime(22, 59)) << "甲辰 丙寅 甲辰 乙亥";
        QTest::newRow("23:00 next day's 子") << QDateTime(QDate(2024, 2, 10), QTime(23, 0)) << "甲辰 丙寅 甲辰 丙子";
        QTest::newRow("midnight") << QDateTime(QDate(2024, 2, 11), QTime(0, 0)) << "甲辰 丙寅 乙巳 丙子";
    }
    void pillarsChangeAtTheirInstants()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QString, pillars);
        const auto found = lunar::fourPillars(moment);
        QVERIFY(found);
        // joined gives year, month, day and hour pillars, separated by spaces.
        QCOMPARE(found->joined(), pillars);
    }

    void outsideTheRangeIsRefused()
    {
        // Dates just outside the range, and an invalid QDate, are refused by every function.
        for (const QDate &date : {QDate(1899, 12, 31), QDate(2101, 1, 1), QDate()}) {
            QVERIFY(!lunar::supports(date));
            QVERIFY(!lunar::lunarDate(date));
            QVERIFY(!lunar::solarTermOn(date));
            QVERIFY(!lunar::fourPillars(QDateTime(date, QTime(12, 0))));
        }
        // Both ends of the range themselves are accepted, down to the last second of 2100.
        QVERIFY(lunar::lunarDate(QDate(1900, 1, 1)));
        QVERIFY(lunar::fourPillars(QDateTime(QDate(2100, 12, 31), QTime(23, 59, 59))));
    }

    // The command-line tool refuses what it cannot print, with the reason.
    void toolRefusesBadArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("from after to") << QStringList{"2024-02-10", "2024-02-09"} << 2 << "2024-02-10 is after 2024-02-09";
        QTest::newRow("not a date") << QStringList{"2024-02-30", "2024-03-01"} << 2 << "2024-02-30 is not a date";
        QTest::newRow("out of range") << QStringList{"1899-12-31", "1900-01-01"} << 1 << "1899-12-31 is out of range";
        QTest::newRow("one argument") << QStringList{"2024-02-10"} << 2 << "usage: lunar-table FROM TO";
    }

    void toolRefusesBadArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QProcess tool;
        // The tool is found in QM_TEST_PROGRAM_DIR and gets 30 seconds to finish.
        tool.start(QStringLiteral(QM_TEST_PROGRAM_DIR "/lunar-table"), arguments);
        QVERIFY(tool.waitForFinished(30000));
        // Bad arguments exit with 2 and an out-of-range date with 1. Either way nothing goes to
        // standard output, and the reason appears on standard error.
        QCOMPARE(tool.exitCode(), exitCode);
        QCOMPARE(tool.readAllStandardOutput(), QByteArray());
        QVERIFY2(QString::fromUtf8(tool.readAllStandardError()).contains(message), qPrintable(message));
    }

    void toolPrintsOneDayWhenFromIsTo()
    {
        QProcess tool;
        tool.start(QStringLiteral(QM_TEST_PROGRAM_DIR "/lunar-table"), {"2025-08-23", "2025-08-23"});
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(tool.exitCode(), 0);
        // When FROM equals TO, exactly one line is printed.
        QCOMPARE(tool.readAllStandardOutput().count('\n'), 1);
    }
};

// Nothing here needs widgets, so a core application is enough.
QTEST_GUILESS_MAIN(LunarCalendarTest)
#include "lunar_calendar_test.moc"
