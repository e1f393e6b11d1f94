/*
 * Checks startCalculator against a fake launcher: launcher.existing lists the programs that can be
 * found, and launcher.started records what was launched. Each row of the first table shows which
 * calculator wins when several are installed, and only that one is started. A failed start shows
 * no message. When no known calculator exists, a single Ok box with no caption or icon names the
 * package to install.
 */
#include "shell/calculator.h"
#include "support/fake_services.h"

#include <QApplication>
#include <QTest>

using namespace qm;
using namespace qm::test;

class CalculatorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsTheFirstCalculatorFound_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("started");
        QTest::newRow("gnome first") << QStringList{"xcalc", "kcalc", "gnome-calculator"} << "gnome-calculator";
        QTest::newRow("kcalc before galculator") << QStringList{"galculator", "kcalc"} << "kcalc";
        // qalculate-gtk is preferred even though mate-calc comes first in the list, so the
        // preference order does not follow list order.
        QTest::newRow("qalculate before mate") << QStringList{"mate-calc", "qalculate-gtk"} << "qalculate-gtk";
        QTest::newRow("xcalc alone") << QStringList{"xcalc"} << "xcalc";
    }
    void startsTheFirstCalculatorFound()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, started);
        ShellFixture fixture;
        fixture.launcher.existing = installed;
        startCalculator(fixture.context, nullptr);
        QCOMPARE(fixture.launcher.started, QStringList{started});
        QVERIFY(fixture.messages.requests.isEmpty());
    }

    void failedStartIsNotReported()
    {
        ShellFixture fixture;
        fixture.launcher.existing = {"kcalc"};
        // The launcher reports failure; startCalculator still makes no request to the message
        // service.
        fixture.launcher.startResult = false;
        startCalculator(fixture.context, nullptr);
        QCOMPARE(fixture.launcher.started, QStringList{"kcalc"});
        QVERIFY(fixture.messages.requests.isEmpty());
    }

    void noCalculatorIsReported()
    {
        ShellFixture fixture;
        // Programs the calculator list does not know are ignored, so nothing starts.
        fixture.launcher.existing = {"calc.exe", "bc"};
        startCalculator(fixture.context, nullptr);
        QVERIFY(fixture.launcher.started.isEmpty());
        QCOMPARE(fixture.messages.requests.size(), 1);
        const MessageRequest &shown = fixture.messages.requests.first();
        QCOMPARE(shown.text, QStringLiteral("没有找到计算器程序，请安装软件包 gnome-calculator 后再试。"));
        QVERIFY(shown.caption.isEmpty());
        QCOMPARE(shown.icon, MessageIcon::None);
        QCOMPARE(shown.buttons, MessageButtons::Ok);
    }
};

QTEST_MAIN(CalculatorTest)
#include "calculator_test.moc"
