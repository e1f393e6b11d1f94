/*
 * Checks that dayText writes year, month and day unpadded with 年, 月 and 日, and that this differs
 * from dateText's zero-padded text for the same day.
 */
#include "shell/date_texts.h"
#include "shell/day_text.h"

#include <QTest>

using namespace qm;

class DayTextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unpadded_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("text");
        QTest::newRow("one-digit month and day") << QDate(2026, 3, 5) << "2026年3月5日";
        QTest::newRow("two-digit month and day") << QDate(2025, 12, 31) << "2025年12月31日";
        QTest::newRow("short year") << QDate(999, 1, 10) << "999年1月10日";
    }
    void unpadded()
    {
        QFETCH(QDate, day);
        QFETCH(QString, text);
        QCOMPARE(dayText(day), text);
    }

    void differsFromTheClockDate()
    {
        const QDateTime moment(QDate(2026, 3, 5), QTime(9, 0));
        QCOMPARE(dateText(moment), QStringLiteral("2026年03月05日"));
        // Here the two texts differ only by the zero padding: 2026年3月5日 against 2026年03月05日.
        QVERIFY(dayText(moment.date()) != dateText(moment));
    }
};

QTEST_GUILESS_MAIN(DayTextTest)
#include "day_text_test.moc"
