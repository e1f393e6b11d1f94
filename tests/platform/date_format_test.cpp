/*
 * Checks that chineseDateTimeText writes a moment as year, month and day plus hours and minutes in
 * the process's local zone, pinned here to Asia/Shanghai (UTC+8); an invalid moment gives empty
 * text.
 */
#include "platform/text/date_format.h"

#include <QTest>

#include <ctime>

using namespace qm;

class DateFormatTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Shown in Beijing time, whatever zone the moment was taken in.
    void initTestCase()
    {
        qputenv("TZ", "Asia/Shanghai");
        // tzset makes the C library reread TZ, so the conversions in every later row use the new
        // zone.
        tzset();
    }

    void momentsShowInLocalTime_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("text");
        QTest::newRow("universal time") << QDateTime(QDate(2026, 12, 10), QTime(1, 30), Qt::UTC)
                                        << "2026年12月10日 09:30";
        // Seconds are dropped, not rounded: 08:05:59 shows as 08:05.
        QTest::newRow("local time") << QDateTime(QDate(2026, 3, 5), QTime(8, 5, 59)) << "2026年3月5日 08:05";
        // 20:00 UTC plus eight hours passes midnight, so day, month and year all roll over.
        QTest::newRow("across midnight") << QDateTime(QDate(2026, 12, 31), QTime(20, 0), Qt::UTC)
                                         << "2027年1月1日 04:00";
        QTest::newRow("none") << QDateTime() << "";
    }

    void momentsShowInLocalTime()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QString, text);
        QCOMPARE(chineseDateTimeText(moment), text);
    }
};

QTEST_GUILESS_MAIN(DateFormatTest)
#include "date_format_test.moc"
