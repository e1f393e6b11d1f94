#include "journal/journal_csv.h"

#include <QTest>

using namespace qm;

namespace {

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
        QTest::newRow("formula kept from running") << "=SUM(A1)" << "'=SUM(A1)";
        QTest::newRow("sign at the start") << "-20 退款" << "'-20 退款";
        QTest::newRow("empty") << "" << "";
    }
    void monthLines()
    {
        QFETCH(QString, description);
        QFETCH(QString, written);
        const QByteArray csv = monthCsv({booking("2026年3月5日", description, 1234.5, 0.1 + 0.2)});
        QCOMPARE(csv, bom() + QString("日期,收入,支出,摘要\r\n2026年3月5日,1234.5,0.3," + written + "\r\n").toUtf8());
    }

    void yearHoldsBookingsMonthTotalsAndCarriedBalances()
    {
        std::array<QList<Booking>, monthsInYear> months;
        months[0] = {booking("2026年1月3日", "工资", 3000, 0), booking("2026年1月9日", "饭", 0, 20)};
        months[2] = {booking("2026年3月9日", "电费", 0, 120.5)};
        const QByteArray csv = yearCsv(months, {-500, 80});
        QVERIFY(csv.startsWith(bom()));
        const QStringList lines = QString::fromUtf8(csv.mid(3)).split("\r\n");
        QCOMPARE(lines.mid(0, 5), (QStringList{"日期,收入,支出,摘要", "2026年1月3日,3000,0,工资", "2026年1月9日,0,20,饭",
                                               "2026年3月9日,0,120.5,电费", ""}));
        QCOMPARE(lines.at(5), QString("月份,收入,支出,本月余额"));
        QCOMPARE(lines.at(6), QString("1月,3000,20,2980"));
        QCOMPARE(lines.at(8), QString("3月,0,120.5,-120.5"));
        QCOMPARE(lines.at(17), QString("12月,0,0,0"));
        QCOMPARE(lines.mid(18), (QStringList{"", "结转余额", "-500", "80", "累积余额,2439.5", ""}));
    }
};

QTEST_GUILESS_MAIN(JournalCsvTest)
#include "journal_csv_test.moc"
