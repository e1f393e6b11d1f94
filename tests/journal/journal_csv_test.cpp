/*
 * Checks the CSV text the journal writes: a month's bookings, a year's bookings, the year's
 * totals, and the name of the totals file. Each file is expected to start with the bytes of bom()
 * and use CRLF line ends. Days are written in ISO form and sorted by date. Descriptions are quoted
 * or prefixed so that commas, quotes, breaks and leading formula characters stay text.
 */
#include "journal/journal_csv.h"

#include <QTest>

using namespace qm;

namespace {

// The three bytes each CSV here must start with; the line checks skip them with mid(3).
QByteArray bom() { return QByteArray("\xEF\xBB\xBF"); }

Booking booking(const QString &day, const QString &description, double income, double expense)
{
    return {day, description, income, expense};
}

}  // namespace

class JournalCsvTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void monthLines_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "午饭" << "午饭";
        QTest::newRow("comma") << "饭, 茶" << "\"饭, 茶\"";
        QTest::newRow("quotes doubled") << "买\"书\"" << "\"买\"\"书\"\"\"";
        QTest::newRow("line break") << "一\n二" << "\"一\n二\"";
        // A leading = or sign gets an apostrophe in front, so the cell is not taken as a formula.
        QTest::newRow("formula kept from running") << "=SUM(A1)" << "'=SUM(A1)";
        QTest::newRow("sign at the start") << "-20 退款" << "'-20 退款";
        QTest::newRow("empty") << "" << "";
    }
    void monthLines()
    {
        QFETCH(QString, description);
        QFETCH(QString, written);
        // 0.1 + 0.2 is not exactly 0.3 as a double, yet it must be written as 0.3; 1234.5 is
        // written unchanged.
        const QByteArray csv = monthCsv({booking("2026年3月5日", description, 1234.5, 0.1 + 0.2)});
        QCOMPARE(csv, bom() + QString("日期,收入,支出,摘要\r\n2026-03-05,1234.5,0.3," + written + "\r\n").toUtf8());
    }

    // Dates in ISO form and date order; a day text naming no date last, as it is.
    void monthRunsByDate()
    {
        const QByteArray csv = monthCsv({booking("2026年12月14日", "c", 0, 3), booking("坏, 日期", "d", 0, 4),
                                         booking("2026年12月2日", "a", 1, 0), booking("2025年12月31日", "z", 0, 9),
                                         booking("2026年12月02日", "b", 2, 0)});
        // Equal days keep their input order, a before b, even though b's day is padded as 02. The
        // final empty string comes from the last CRLF.
        QCOMPARE(QString::fromUtf8(csv.mid(3)).split("\r\n"),
                 (QStringList{"日期,收入,支出,摘要", "2025-12-31,0,9,z", "2026-12-02,1,0,a", "2026-12-02,2,0,b",
                              "2026-12-14,0,3,c", "\"坏, 日期\",0,4,d", ""}));
    }

    void yearBookingsAndTotalsAreTwoTables()
    {
        std::array<QList<Booking>, monthsInYear> months;
        months[0] = {booking("2026年1月9日", "饭", 0, 20), booking("2026年1月3日", "工资", 3000, 0)};
        months[2] = {booking("2026年3月9日", "电费", 0, 120.5), booking("2025年3月1日", "旧帐", 7, 0)};
        const QByteArray bookings = yearBookingsCsv(months);
        QVERIFY(bookings.startsWith(bom()));
        QCOMPARE(QString::fromUtf8(bookings.mid(3)).split("\r\n"),
                 (QStringList{"日期,收入,支出,摘要", "2025-03-01,7,0,旧帐", "2026-01-03,3000,0,工资", "2026-01-09,0,20,饭",
                              "2026-03-09,0,120.5,电费", ""}));

        // The carried row is -500 + 80 = -420. January's 3000 - 20 = 2980 brings the running total
        // to 2560. March's 7 - 120.5 = -113.5 gives 2446.5, which holds through December. 旧帐
        // counts in March because it sits in that month's list, though its day is in 2025.
        const QByteArray totals = yearTotalsCsv(summarizeYear(months, {-500, 80}));
        QVERIFY(totals.startsWith(bom()));
        const QStringList lines = QString::fromUtf8(totals.mid(3)).split("\r\n");
        // Header, carried row, twelve months and the empty string after the last CRLF make 15
        // lines.
        QCOMPARE(lines.size(), 15);
        QCOMPARE(lines.mid(0, 5), (QStringList{"月份,收入,支出,本月余额,累积余额", "结转,,,,-420", "1,3000,20,2980,2560",
                                               "2,0,0,0,2560", "3,7,120.5,-113.5,2446.5"}));
        QCOMPARE(lines.at(13), QString("12,0,0,0,2446.5"));
    }

    void totalsGoBesideTheBookings_data()
    {
        QTest::addColumn<QString>("bookings");
        QTest::addColumn<QString>("totals");
        QTest::newRow("csv") << "/home/u/收支全年.csv" << "/home/u/收支全年-合计.csv";
        // Only the last extension is split off; dots in the folder and in the base name stay.
        QTest::newRow("dots in the name") << "/tmp/a.b/2026.帐.csv" << "/tmp/a.b/2026.帐-合计.csv";
    }
    void totalsGoBesideTheBookings()
    {
        QFETCH(QString, bookings);
        QFETCH(QString, totals);
        QCOMPARE(totalsFileName(bookings), totals);
    }
};

QTEST_GUILESS_MAIN(JournalCsvTest)
#include "journal_csv_test.moc"
