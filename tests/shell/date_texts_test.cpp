/*
 * Table tests of the date, weekday and time texts and of weekdayName. Month and day are padded to
 * two digits, while the year is written as is. Time is written as two-digit hours, minutes and
 * seconds. weekdayName maps 1 to 星期日 through 7 to 星期六, and the out-of-range numbers 0 and 8 also
 * give 星期六.
 */
#include "shell/date_texts.h"

#include <QTest>

using namespace qm;

class DateTextsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void texts_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("weekday");
        QTest::addColumn<QString>("time");
        // Midnight shows as 00:00:00, not as 24:00:00 or the previous day.
        QTest::newRow("new year midnight") << QDateTime(QDate(2026, 1, 1), QTime(0, 0, 0))
                                           << "2026年01月01日" << "星期四" << "00:00:00";
        QTest::newRow("year end") << QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59))
                                  << "2025年12月31日" << "星期三" << "23:59:59";
        QTest::newRow("padding") << QDateTime(QDate(2026, 3, 5), QTime(9, 5, 7))
                                 << "2026年03月05日" << "星期四" << "09:05:07";
        QTest::newRow("saturday") << QDateTime(QDate(2026, 3, 7), QTime(12, 30, 0))
                                  << "2026年03月07日" << "星期六" << "12:30:00";
        QTest::newRow("sunday") << QDateTime(QDate(2026, 3, 8), QTime(10, 10, 10))
                                << "2026年03月08日" << "星期日" << "10:10:10";
        QTest::newRow("monday, two-digit day") << QDateTime(QDate(2026, 10, 12), QTime(13, 0, 9))
                                               << "2026年10月12日" << "星期一" << "13:00:09";
        // A year under 1000 is not padded to four digits, unlike the month and day.
        QTest::newRow("short year unpadded") << QDateTime(QDate(999, 7, 9), QTime(1, 2, 3))
                                             << "999年07月09日" << "星期二" << "01:02:03";
    }
    void texts()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QString, date);
        QFETCH(QString, weekday);
        QFETCH(QString, time);
        QCOMPARE(dateText(moment), date);
        QCOMPARE(weekdayText(moment), weekday);
        QCOMPARE(timeText(moment), time);
    }

    void weekdayNumbers_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("name");
        // Numbering starts with Sunday as 1, so Monday is 2.
        QTest::newRow("1") << 1 << "星期日";
        QTest::newRow("2") << 2 << "星期一";
        QTest::newRow("6") << 6 << "星期五";
        QTest::newRow("7") << 7 << "星期六";
        // Both numbers outside 1 to 7 fall back to the name for 7, not to an empty string.
        QTest::newRow("0 out of range") << 0 << "星期六";
        QTest::newRow("8 out of range") << 8 << "星期六";
    }
    void weekdayNumbers()
    {
        QFETCH(int, number);
        QFETCH(QString, name);
        QCOMPARE(weekdayName(number), name);
    }
};

QTEST_GUILESS_MAIN(DateTextsTest)
#include "date_texts_test.moc"
