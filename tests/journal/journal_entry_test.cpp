/*
 * Tests the journal entry window. It books one description with an income and an expense, under
 * the day in its date box, into that month's journal file, then reports the result in a message.
 * Each test gets a fixture with login key 流水帐, a clock at 8:00 on 15 January 2026, journal files
 * made by createJournalFiles, and a shown window. Choosing a date fills two hidden boxes: 编辑框4
 * with the month number and 编辑框1 with the date text. Stored bookings are read back per month with
 * journalRecords. A refused booking keeps the typed text, while a saved or failed one empties the
 * boxes.
 */
#include "journal/journal_entry_window.h"
#include "journal/journal_files.h"
#include "support/controls.h"
#include "support/fake_services.h"
#include "support/window_checks.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace qm;
using namespace qm::test;

class JournalEntryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        fixture = std::make_unique<ShellFixture>();
        // Set before the files are created; the close test later opens a month file with this key.
        fixture->context.loginKey = QStringLiteral("流水帐");
        // The date box opens on the clock's day; choosing another day changes it.
        fixture->clock.time = QDateTime(QDate(2026, 1, 15), QTime(8, 0));
        QVERIFY(createJournalFiles(fixture->context));
        // Built on its own, without a main window. The QPointer turns null if the close button has
        // already destroyed it, so cleanup's delete is then a no-op.
        window = new JournalEntryWindow(fixture->context);
        window->show();
    }
    void cleanup()
    {
        delete window.data();
        fixture.reset();
    }

    void windowLooksAsDesigned()
    {
        // The window and its background picture must share one fixed size, and cutAtEveryCorner
        // from the shared window checks must hold for the window.
        QCOMPARE(window->size(), QSize(288, 197));
        QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(window->windowModality(), Qt::ApplicationModal);
        QCOMPARE(window->backgroundPicture().size(), QSize(288, 197));
        QVERIFY(cutAtEveryCorner(window));
        // The date box opens on the clock's day, written without zero padding.
        QCOMPARE(child<QDateEdit>("收支日期框")->text(), QString("2026年1月15日"));
        QCOMPARE(child<QPlainTextEdit>("摘要编辑框")->size(), QSize(213, 95));
        QCOMPARE(child<QPushButton>("按钮1")->text(), QString("确定"));
        QCOMPARE(child<QPushButton>("按钮2")->text(), QString("计算器"));
        // Both boxes stay hidden; the tests read them to see which month and date a booking will
        // use.
        QVERIFY(child<QLineEdit>("编辑框4")->isHidden());
        QVERIFY(child<QLineEdit>("编辑框1")->isHidden());
    }

    void storesTheMarchExample()
    {
        chooseDate(QDate(2026, 3, 5));
        QCOMPARE(child<QLineEdit>("编辑框4")->text(), QString("3"));
        QCOMPARE(child<QLineEdit>("编辑框1")->text(), QString("2026年3月5日"));
        fill("工资", "3000", "");
        store();
        // The empty expense box is stored as 0, and the booking lands in the month 3 file.
        QCOMPARE(journalRecords(context(), 3), (QList<QVariantList>{booking("2026年3月5日", "工资", 3000, 0)}));
        QCOMPARE(fixture->messages.requests.size(), 1);
        const MessageRequest &shown = fixture->messages.requests.first();
        QCOMPARE(shown.text, QString("保存成功！"));
        QVERIFY(shown.caption.isEmpty());
        QCOMPARE(shown.icon, MessageIcon::None);
        QCOMPARE(shown.buttons, MessageButtons::Ok);
        QVERIFY(boxesAreEmpty());
        // After saving, the month file must not be left open in the database.
        QVERIFY(!context().database.isOpen(journalFilePath(context(), 3)));
    }

    void amountsAreStoredAsTheirNumbers_data()
    {
        QTest::addColumn<QString>("income");
        QTest::addColumn<QString>("expense");
        QTest::addColumn<double>("storedIncome");
        QTest::addColumn<double>("storedExpense");
        // Amounts may use full-width digits, points, signs and commas, with commas grouping
        // thousands and ASCII or ideographic blanks around them. For example, １，２００ is stored as
        // 1200 and 3，000．25 as 3000.25.
        QTest::newRow("fraction") << "12.5" << "" << 12.5 << 0.0;
        QTest::newRow("negative") << "-20" << "0.05" << -20.0 << 0.05;
        QTest::newRow("one of them zero") << "0" << "15" << 0.0 << 15.0;
        QTest::newRow("full-width digits") << "１２３" << "" << 123.0 << 0.0;
        QTest::newRow("full-width point and sign") << "－０．５" << "１２．０５" << -0.5 << 12.05;
        QTest::newRow("thousands separators") << "1,234,567.5" << "1,200" << 1234567.5 << 1200.0;
        QTest::newRow("full-width separators") << "１，２００" << "3，000．25" << 1200.0 << 3000.25;
        QTest::newRow("blanks around") << " 7 " << "\u3000８\u3000" << 7.0 << 8.0;
        QTest::newRow("point without digits after") << "5." << ".5" << 5.0 << 0.5;
    }
    void amountsAreStoredAsTheirNumbers()
    {
        QFETCH(QString, income);
        QFETCH(QString, expense);
        QFETCH(double, storedIncome);
        QFETCH(double, storedExpense);
        // 31 August sends the booking to the month 8 file.
        chooseDate(QDate(2026, 8, 31));
        fill("杂费", income, expense);
        store();
        QCOMPARE(journalRecords(context(), 8),
                 (QList<QVariantList>{booking("2026年8月31日", "杂费", storedIncome, storedExpense)}));
        QCOMPARE(fixture->messages.texts(), QStringList{"保存成功！"});
    }

    void aTextThatIsNoAmountIsRefusedNamingItsBox_data()
    {
        QTest::addColumn<QString>("income");
        QTest::addColumn<QString>("expense");
        QTest::addColumn<QString>("box");
        // Each row names the box the message must quote. 1,20 fails because its comma does not
        // group three digits.
        QTest::newRow("letters") << "abc" << "" << "本日收入";
        QTest::newRow("a unit after the number") << "" << "3元" << "本日支出";
        QTest::newRow("separator not between thousands") << "1,20" << "" << "本日收入";
        QTest::newRow("two points") << "" << "1.2.3" << "本日支出";
        QTest::newRow("an exponent") << "1e3" << "" << "本日收入";
        QTest::newRow("a sign alone") << "" << "-" << "本日支出";
        QTest::newRow("the ideographic full stop") << "１２。５" << "" << "本日收入";
        QTest::newRow("another script's digits") << "\u0661\u0662" << "" << "本日收入";
        // No amount at all is refused like a wrong one, naming both boxes.
        QTest::newRow("both empty") << "" << "" << "本日收入";
        // Zeros in both boxes count as no amount; this row checks that the expense box is named.
        QTest::newRow("both zero") << "0" << "\u3000０．００" << "本日支出";
    }
    void aTextThatIsNoAmountIsRefusedNamingItsBox()
    {
        QFETCH(QString, income);
        QFETCH(QString, expense);
        QFETCH(QString, box);
        chooseDate(QDate(2026, 8, 31));
        fill("杂费", income, expense);
        store();
        QCOMPARE(fixture->messages.requests.size(), 1);
        const MessageRequest &shown = fixture->messages.requests.first();
        // The message must quote the refused box in “” and contain 未保存. QVERIFY2 prints the
        // message text if the check fails.
        QVERIFY2(shown.text.contains("“" + box + "”") && shown.text.contains("未保存"), qPrintable(shown.text));
        QCOMPARE(shown.icon, MessageIcon::Stop);
        QVERIFY(journalRecords(context(), 8).isEmpty());
        // The typed amounts stay in their boxes for correction.
        QCOMPARE(child<QLineEdit>("收入编辑框")->text(), income);
        QCOMPARE(child<QLineEdit>("支出编辑框")->text(), expense);
    }

    void emptyDescriptionIsRefused()
    {
        chooseDate(QDate(2026, 3, 5));
        fill("", "100", "5");
        store();
        // Refused even with valid amounts, using a plain notice rather than the stop icon.
        QCOMPARE(fixture->messages.texts(), QStringList{"请输入数据"});
        QCOMPARE(fixture->messages.requests.first().icon, MessageIcon::None);
        QVERIFY(journalRecords(context(), 3).isEmpty());
        QCOMPARE(child<QLineEdit>("收入编辑框")->text(), QString("100"));
        QCOMPARE(child<QLineEdit>("支出编辑框")->text(), QString("5"));
    }

    void withoutTouchingTheDateTheShownDayIsBooked()
    {
        // No date is chosen, so the booking takes 15 January from the clock and goes to the month
        // 1 file.
        fill("工资", "3000", "");
        store();
        QCOMPARE(fixture->messages.texts(), QStringList{"保存成功！"});
        QCOMPARE(journalRecords(context(), 1), (QList<QVariantList>{booking("2026年1月15日", "工资", 3000, 0)}));
        QVERIFY(boxesAreEmpty());
    }

    void bookingsInARowKeepTheDateAndShareTheMonthAcrossYears()
    {
        chooseDate(QDate(2026, 3, 5));
        fill("早饭", "", "8");
        store();
        // Storing keeps the chosen date, so 午饭 is also booked on 5 March.
        fill("午饭", "", "22.5");
        store();
        // 30 March 2019 goes into the same month 3 file, after the 2026 bookings, as the expected
        // records show.
        chooseDate(QDate(2019, 3, 30));
        fill("旧帐", "1", "");
        store();
        QCOMPARE(journalRecords(context(), 3),
                 (QList<QVariantList>{booking("2026年3月5日", "早饭", 0, 8), booking("2026年3月5日", "午饭", 0, 22.5),
                                      booking("2019年3月30日", "旧帐", 1, 0)}));
        QCOMPARE(fixture->messages.texts(), (QStringList{"保存成功！", "保存成功！", "保存成功！"}));
    }

    void movingTheMouseOverTheDateBoxTakesItsDate()
    {
        // A bare mouse move over the date box, with no button pressed, must fill the hidden boxes
        // from its date.
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(child<QDateEdit>("收支日期框"), &move);
        QCOMPARE(child<QLineEdit>("编辑框4")->text(), QString("1"));
        QCOMPARE(child<QLineEdit>("编辑框1")->text(), QString("2026年1月15日"));
        fill("工资", "3000", "");
        store();
        QCOMPARE(journalRecords(context(), 1).size(), 1);
    }

    void aMissingMonthFileFailsToSave()
    {
        // Deleting the month 10 file, its path plus .edb, makes the save fail, yet the boxes are
        // still emptied.
        QVERIFY(QFile::remove(journalFilePath(context(), 10) + ".edb"));
        chooseDate(QDate(2026, 10, 1));
        fill("国庆", "", "300");
        store();
        QCOMPARE(fixture->messages.texts(), QStringList{"保存失败！"});
        QVERIFY(boxesAreEmpty());
    }

    void calculatorButtonStartsTheCalculator()
    {
        // The launcher fake reports galculator as present, and the button must start it.
        fixture->launcher.existing = {"galculator"};
        QTest::mouseClick(child<QPushButton>("按钮2"), Qt::LeftButton);
        QCOMPARE(fixture->launcher.started, QStringList{"galculator"});
    }

    void closeButtonClosesAllFilesAndTheWindow()
    {
        const QString diary = journalFilePath(context(), 1);
        // The month 1 file is opened beforehand so the test can see the close button close it.
        QVERIFY(context().database.open(diary, context().loginKey));
        // Clicking 图形按钮1 must delete the window by a deferred delete, flushed next, and close the
        // open file.
        QTest::mouseClick(window->findChild<QWidget *>("图形按钮1"), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
        QVERIFY(!context().database.isOpen(diary));
    }

private:
    template <typename T>
    T *child(const char *name) const
    {
        return qm::test::control<T>(window, name);
    }
    AppContext &context() { return fixture->context; }

    void chooseDate(const QDate &date) { child<QDateEdit>("收支日期框")->setDate(date); }
    // Sets description, income and expense in one call; an empty string leaves that box empty.
    void fill(const QString &description, const QString &income, const QString &expense)
    {
        child<QPlainTextEdit>("摘要编辑框")->setPlainText(description);
        child<QLineEdit>("收入编辑框")->setText(income);
        child<QLineEdit>("支出编辑框")->setText(expense);
    }
    // Clicks 按钮1, the button labelled 确定.
    void store() { QTest::mouseClick(child<QPushButton>("按钮1"), Qt::LeftButton); }
    // True when the description, income and expense boxes are all empty, which the tests expect
    // after a save succeeds or fails.
    bool boxesAreEmpty() const
    {
        return child<QPlainTextEdit>("摘要编辑框")->toPlainText().isEmpty()
               && child<QLineEdit>("收入编辑框")->text().isEmpty() && child<QLineEdit>("支出编辑框")->text().isEmpty();
    }

    std::unique_ptr<ShellFixture> fixture;
    QPointer<JournalEntryWindow> window;
};

QTEST_MAIN(JournalEntryTest)
#include "journal_entry_test.moc"
