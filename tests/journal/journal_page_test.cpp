#include "app/main_window.h"
#include "journal/journal_entry_window.h"
#include "journal/journal_files.h"
#include "journal/journal_page.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/select_menu.h"
#include "support/fake_services.h"
#include "support/window_checks.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace qm;
using namespace qm::test;

namespace {

QList<QVariantList> bookings(int count, int month, double income, double expense)
{
    QList<QVariantList> list;
    for (int i = 1; i <= count; ++i)
        list.append(booking(QString("2026年%1月%2日").arg(month).arg(i % 28 + 1), QString("第%1笔").arg(i), income, expense));
    return list;
}

}  // namespace

class JournalPageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        fixture = std::make_unique<ShellFixture>();
        QVERIFY(fixture->prepareUserFiles(1));
        QVERIFY(createJournalFiles(fixture->context));
        window = MainWindow::open(fixture->context);
        QVERIFY(window);
        menu()->groupButton(5)->click();
        QCOMPARE(window->findChild<QTabWidget *>("高级选择夹1")->currentIndex(), int(MainWindow::JournalTab));
        page = window->findChild<JournalPage *>();
        QVERIFY(page);
    }
    void cleanup()
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (qobject_cast<JournalEntryWindow *>(top))
                delete top;
        }
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fixture.reset();
    }

    void tabResetLoadsTheJournalGrid()
    {
        QCOMPARE(source()->providerName(), QString("通用提供者3"));
        QCOMPARE(grid()->colorSetting(), quint32(0xFF0000));
        QCOMPARE(source()->columnCount(), 5);
        QCOMPARE(rowTexts(1), (QStringList{"日期", "摘要", "收入", "支出", "本月余额"}));
        QCOMPARE(grid()->size(), QSize(577, 356));
    }

    void monthQueryShowsTheMarchExample()
    {
        QVERIFY(addJournalRecords(context(), 3, {booking("2026年3月5日", "工资", 3000, 0), booking("2026年3月9日", "电费", 0, 120.5)}));
        queryMonth("三月");
        QCOMPARE(rowTexts(1), (QStringList{"日期", "摘要", "收入", "支出", "本月余额"}));
        QCOMPARE(rowTexts(2), (QStringList{"2026年3月5日", "工资", "3000", "0", "2879.5元 "}));
        QCOMPARE(rowTexts(3), (QStringList{"2026年3月9日", "电费", "0", "120.5", ""}));
        QCOMPARE(rowTexts(4), QStringList(5, QString()));
        QCOMPARE(label("标签11"), QString("2879.5元 "));
        QCOMPARE(label("标签25"), QString("3000元 "));
        QCOMPARE(label("标签27"), QString("120.5元 "));
        QVERIFY(!context().database.isOpen(journalFilePath(context(), 3)));
    }

    void monthQueryShowsEveryYearOfTheMonthAndSumsDecimalsPlainly()
    {
        QVERIFY(addJournalRecords(context(), 1, {booking("2026年1月2日", "a", 0.1, 0), booking("2019年1月3日", "b", 0.2, 1e6)}));
        queryMonth("一月");
        QCOMPARE(source()->cellText(2, 1), QString("2026年1月2日"));
        QCOMPARE(source()->cellText(3, 1), QString("2019年1月3日"));
        QCOMPARE(source()->cellText(3, 4), QString("1000000"));
        QCOMPARE(label("标签25"), QString("0.3元 "));
        QCOMPARE(label("标签11"), QString("-999999.7元 "));
    }

    // A month with fewer bookings leaves nothing of the longer one behind,
    // also beyond row 201.
    void shorterMonthAfterALongerOne_data()
    {
        QTest::addColumn<int>("longer");
        QTest::addColumn<int>("shorter");
        QTest::newRow("five then two") << 5 << 2;
        QTest::newRow("over two hundred then one") << 230 << 1;
        QTest::newRow("some then none") << 3 << 0;
    }
    void shorterMonthAfterALongerOne()
    {
        QFETCH(int, longer);
        QFETCH(int, shorter);
        QVERIFY(addJournalRecords(context(), 5, bookings(longer, 5, 10, 1)));
        QVERIFY(addJournalRecords(context(), 6, bookings(shorter, 6, 2, 0)));
        queryMonth("五月");
        QCOMPARE(source()->cellText(longer + 1, 2), QString("第%1笔").arg(longer));
        QCOMPARE(label("标签11"), QString("%1元 ").arg(9 * longer));

        queryMonth("六月");
        for (int row = 2; row <= longer + 1; ++row) {
            const QStringList expected = row <= shorter + 1
                ? QStringList{QString("2026年6月%1日").arg((row - 1) % 28 + 1), QString("第%1笔").arg(row - 1), "2", "0"}
                : QStringList(4, QString());
            QCOMPARE(rowTexts(row).mid(0, 4), expected);
        }
        QCOMPARE(source()->cellText(2, 5), QString("%1元 ").arg(2 * shorter));
        QVERIFY(source()->rowCount() <= std::max(shorter + 1, 16));
    }

    void monthQueryWithoutBookingsShowsZero_data()
    {
        QTest::addColumn<QString>("monthText");
        QTest::newRow("empty month") << "七月";
        QTest::newRow("none of the twelve") << "13月";
        QTest::newRow("left empty") << "";
    }
    void monthQueryWithoutBookingsShowsZero()
    {
        QFETCH(QString, monthText);
        QVERIFY(addJournalRecords(context(), 8, bookings(3, 8, 1, 0)));
        queryMonth("八月");
        queryMonth(monthText);
        QCOMPARE(rowTexts(1), (QStringList{"日期", "摘要", "收入", "支出", "本月余额"}));
        QCOMPARE(rowTexts(2), (QStringList{"", "", "", "", "0元 "}));
        QCOMPARE(rowTexts(3), QStringList(5, QString()));
        for (const char *name : {"标签11", "标签25", "标签27"})
            QCOMPARE(label(name), QString("0元 "));
    }

    void cumulativeQuery_data()
    {
        QTest::addColumn<QList<double>>("carried");
        QTest::addColumn<bool>("withBookings");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nothing") << QList<double>{} << false << "0元 ";
        QTest::newRow("one carry-over") << QList<double>{500} << false << "500元 ";
        QTest::newRow("bookings without carry-over") << QList<double>{} << true << "2879.5元 ";
        QTest::newRow("bookings and carry-overs") << QList<double>{500, -0.2} << true << "3379.3元 ";
    }
    void cumulativeQuery()
    {
        QFETCH(QList<double>, carried);
        QFETCH(bool, withBookings);
        QFETCH(QString, shown);
        if (withBookings) {
            QVERIFY(addJournalRecords(context(), 3, {booking("2026年3月5日", "工资", 3000, 0)}));
            QVERIFY(addJournalRecords(context(), 12, {booking("2025年12月9日", "电费", 0, 120.5)}));
        }
        for (double value : carried)
            QVERIFY(addJournalRecords(context(), carryOverFile, {{value}}));
        queryMonth("三月");
        const QString monthBalance = label("标签11");
        click("按钮4");
        QCOMPARE(label("标签9"), shown);
        QCOMPARE(label("标签11"), monthBalance);
        QVERIFY(!context().database.isOpen(journalFilePath(context(), carryOverFile)));
    }

    void scaleChoiceReloadsTheGridAtTheChosenScale_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("scale");
        QTest::newRow("120") << 4 << 120;
        QTest::newRow("150") << 0 << 150;
        QTest::newRow("80") << 9 << 80;
    }
    void scaleChoiceReloadsTheGridAtTheChosenScale()
    {
        QFETCH(int, index);
        QFETCH(int, scale);
        auto *scaleBox = page->findChild<QComboBox *>("收支组合框");
        QCOMPARE(scaleBox->count(), 10);
        QCOMPARE(scaleBox->currentText(), QString("100"));
        QVERIFY(addJournalRecords(context(), 3, {booking("2026年3月5日", "工资", 3000, 0)}));
        queryMonth("三月");
        grid()->setColorSetting(0);

        scaleBox->setCurrentIndex(index);
        Q_EMIT scaleBox->activated(index);
        QCOMPARE(grid()->scale(), scale);
        QCOMPARE(grid()->colorSetting(), quint32(0xFF0000));
        QCOMPARE(source()->providerName(), QString("通用提供者3"));
        // The grid file replaces the cells: headings stay, bookings go.
        QCOMPARE(rowTexts(1), (QStringList{"日期", "摘要", "收入", "支出", "本月余额"}));
        QCOMPARE(rowTexts(2), QStringList(5, QString()));
    }

    // Both buttons ask first; No leaves every file as it was.
    void carryOverKeepsTheCumulativeBalanceAndClearingDropsIt()
    {
        QVERIFY(addJournalRecords(context(), 2, {booking("2026年2月1日", "工资", 5000, 0)}));
        QVERIFY(addJournalRecords(context(), 9, {booking("2026年9月1日", "房租", 0, 3200)}));
        click("按钮2");  // answered No
        QCOMPARE(journalRecords(context(), 2).size(), 1);
        QVERIFY(journalRecords(context(), carryOverFile).isEmpty());
        fixture->messages.script(MessageAnswer::Yes);
        click("按钮2");
        QCOMPARE(journalRecords(context(), carryOverFile), (QList<QVariantList>{{1800.0}}));
        for (int month = 1; month <= 12; ++month)
            QVERIFY(journalRecords(context(), month).isEmpty());
        click("按钮4");
        QCOMPARE(label("标签9"), QString("1800元 "));

        click("按钮3");  // answered No
        QCOMPARE(journalRecords(context(), carryOverFile).size(), 1);
        fixture->messages.script(MessageAnswer::Yes);
        click("按钮3");
        QVERIFY(journalRecords(context(), carryOverFile).isEmpty());
        click("按钮4");
        QCOMPARE(label("标签9"), QString("0元 "));

        QCOMPARE(fixture->messages.requests.size(), 4);
        for (const MessageRequest &question : fixture->messages.requests) {
            QCOMPARE(question.caption, QString("询问"));
            QCOMPARE(question.buttons, MessageButtons::YesNo);
            QCOMPARE(question.icon, MessageIcon::Question);
        }
        QCOMPARE(fixture->messages.requests[0].text, fixture->messages.requests[1].text);
        QVERIFY(fixture->messages.requests[1].text != fixture->messages.requests[2].text);
    }

    void bookkeepingItemOpensTheEntryWindow()
    {
        QCOMPARE(menu()->itemText(5, 0), QString("记帐"));
        menu()->itemButton(5, 0)->click();
        JournalEntryWindow *entry = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *found = qobject_cast<JournalEntryWindow *>(top))
                entry = found;
        }
        QVERIFY(entry);
        QVERIFY(entry->isVisible());
        QCOMPARE(entry->windowModality(), Qt::ApplicationModal);
        QCOMPARE(entry->parentWidget(), window.data());
        QVERIFY(centredOver(entry, window));
    }

    void printItemPreviewsTheJournalGrid()
    {
        QVERIFY(addJournalRecords(context(), 3, {booking("2026年3月5日", "工资", 3000, 0)}));
        queryMonth("三月");
        fixture->preview.pdfPath = fixture->program.dir() + "/journal.pdf";
        QCOMPARE(menu()->itemText(5, 1), QString("打印"));
        menu()->itemButton(5, 1)->click();
        QCOMPARE(fixture->preview.titles, QStringList{"我的收支流水帐"});
        QVERIFY(QFileInfo(fixture->preview.pdfPath).size() > 0);
    }

private:
    AppContext &context() { return fixture->context; }
    SelectMenu *menu() const { return window->findChild<SelectMenu *>("选择菜单"); }
    Grid *grid() const { return page->journalGrid(); }
    GridDataSource *source() const { return page->journalSource(); }
    QString label(const char *name) const { return page->findChild<QLabel *>(QString::fromUtf8(name))->text(); }
    void click(const char *name) { QTest::mouseClick(page->findChild<QPushButton *>(QString::fromUtf8(name)), Qt::LeftButton); }
    void queryMonth(const QString &monthText)
    {
        page->findChild<QComboBox *>("组合框3")->setEditText(monthText);
        click("按钮5");
    }
    QStringList rowTexts(int row) const
    {
        QStringList texts;
        for (int column = 1; column <= 5; ++column)
            texts.append(source()->cellText(row, column));
        return texts;
    }

    std::unique_ptr<ShellFixture> fixture;
    QPointer<MainWindow> window;
    JournalPage *page = nullptr;
};

QTEST_MAIN(JournalPageTest)
#include "journal_page_test.moc"
