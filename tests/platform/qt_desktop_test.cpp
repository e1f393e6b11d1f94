#include "platform/qt_services.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace qm;

class QtDesktopTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { useChineseDesktop(); }

    // Whatever the system's locale and style: Chinese dates, "*" echoes.
    void chineseDesktop()
    {
        QCOMPARE(QLocale().name(), QStringLiteral("zh_CN"));
        QVERIFY(QLocale().toString(QDate(2026, 12, 13), QLocale::LongFormat).startsWith(QStringLiteral("2026年12月13日")));
        QLineEdit password;
        password.setEchoMode(QLineEdit::Password);
        QTest::keyClicks(&password, QStringLiteral("abc"));
        QCOMPARE(password.text(), QStringLiteral("abc"));
        QCOMPARE(password.displayText(), QStringLiteral("***"));
        useChineseDesktop();  // a second call keeps the one style
        QLineEdit again;
        again.setEchoMode(QLineEdit::Password);
        QTest::keyClicks(&again, QStringLiteral("xy"));
        QCOMPARE(again.displayText(), QStringLiteral("**"));
    }

    void messageBoxesShowTheirCaptionWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::newRow("short notice") << QStringLiteral("保存成功！") << QString();
        QTest::newRow("error") << QStringLiteral("姓名未输入！") << QStringLiteral("错误");
        QTest::newRow("long caption") << QStringLiteral("好") << QStringLiteral("一个相当长的标题，窗口管理器也要完整显示它");
    }

    void messageBoxesShowTheirCaptionWhole()
    {
        QFETCH(QString, text);
        QFETCH(QString, caption);
        QtMessageService service;
        QString shownCaption;
        int width = 0;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            shownCaption = box->windowTitle();
            width = box->width();
            box->button(QMessageBox::Ok)->click();
        });
        poll.start(10);
        QCOMPARE(service.show(nullptr, MessageRequest{text, caption}), MessageAnswer::Ok);
        QCOMPARE(shownCaption, caption.isEmpty() ? defaultMessageCaption() : caption);
        const int captionWidth = QFontMetrics(QApplication::font()).horizontalAdvance(shownCaption);
        QVERIFY2(width >= 280 && width >= captionWidth + 100, qPrintable(QString::number(width)));
    }
};

QTEST_MAIN(QtDesktopTest)
#include "qt_desktop_test.moc"
