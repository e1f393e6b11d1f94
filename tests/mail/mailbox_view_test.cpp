#include "mail/html_view.h"
#include "mail/mailbox_view.h"
#include "mail/pop3_test_server.h"
#include "platform/widgets/report_list.h"
#include "app/main_window.h"
#include "support/controls.h"
#include "support/fake_services.h"
#include "support/window_checks.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

using namespace qm;
using namespace qm::test;

namespace {

QByteArray pictureBytes()
{
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return buffer.data();
}

QByteArray htmlMessage()
{
    return mailMessage("From: a@example.com\nSubject: pic\nMIME-Version: 1.0\n"
                       "Content-Type: multipart/mixed; boundary=outer",
                       "--outer\nContent-Type: multipart/related; boundary=rel\n\n"
                       "--rel\nContent-Type: text/html; charset=gb2312\n\n"
                       "<html><head><meta charset=\"gb2312\"></head><body><p>\xc4\xe3\xba\xc3</p>"
                       "<img src=\"cid:logo@x\"><img src=\"http://127.0.0.1:1/track.png\"></body></html>\n"
                       "--rel\nContent-Type: image/png\nContent-ID: <logo@x>\nContent-Transfer-Encoding: base64\n\n"
                       + pictureBytes().toBase64()
                       + "\n--rel--\n"
                         "--outer\nContent-Type: text/plain; name=\"../../evil.txt\"\n"
                         "Content-Disposition: attachment; filename=\"../../evil.txt\"\n\nfirst\n"
                         "--outer\nContent-Type: text/plain\nContent-Disposition: attachment; filename=\"../../evil.txt\"\n\n"
                         "second\n--outer--\n");
}

QList<QByteArray> fourMessages()
{
    return {mailMessage("From: a@example.com\nReply-To: back@example.com\nSubject: m1", "body one"),
            mailMessage("From: b@example.com\nSubject: m2", "body two"), htmlMessage(),
            mailMessage("From: d@example.com\nSubject: m4", "body four")};
}

}  // namespace

class MailboxViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        const QString missing = server.load();
        if (!missing.isEmpty())
            QFAIL(qPrintable(missing));
    }

    void init()
    {
        fixture = std::make_unique<ShellFixture>();
        QVERIFY(fixture->program.isValid());
        QVERIFY(fixture->prepareUserFiles(1));
        window = openMailTab(*fixture, server);
        QVERIFY(window);
        server.fillMailbox(fourMessages());
        control<QPushButton>(window, "接收邮件")->click();
        QTRY_VERIFY_WITH_TIMEOUT(fixture->messages.texts().contains(QStringLiteral("接收完毕")), 20000);
        fixture->messages.requests.clear();
    }

    void cleanup()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget != window)
                widget->close();
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fixture.reset();
    }

    void chosenRowShowsSubjectBodyAndReplyAddress()
    {
        choose(0);
        QCOMPARE(text(), QStringLiteral("主题：m1\n\nbody one\n\n\n发件人：back@example.com"));
        choose(1);
        QCOMPARE(text(), QStringLiteral("主题：m2\n\nbody two\n\n\n发件人："));
        QCOMPARE(fixture->context.selectedMessage, 2);
    }

    void deletingRowsTwoAndThreeKeepsOneAndFour()
    {
        list()->topLevelItem(1)->setSelected(true);
        list()->topLevelItem(2)->setSelected(true);
        control<QPushButton>(window, "删除按钮1")->click();
        QCOMPARE(fixture->messages.texts(), (QStringList{"删除成功", "删除成功"}));
        QCOMPARE(fixture->messages.requests[0].caption, QStringLiteral("删除邮件"));
        QCOMPARE(fixture->messages.requests[0].icon, MessageIcon::Information);
        QCOMPARE(list()->rowCount(), 2);
        QCOMPARE(server.subjectsLeft(), (QStringList{"m1", "m4"}));
        // The rows keep their records: the second row now is message 4.
        choose(1);
        QCOMPARE(text(), QStringLiteral("主题：m4\n\nbody four\n\n\n发件人："));
    }

    void refusedDeletionKeepsTheRowAndSaysWhy()
    {
        control<QLineEdit>(window, "密码1")->setText(QStringLiteral("wrong"));
        list()->topLevelItem(0)->setSelected(true);
        control<QPushButton>(window, "删除按钮1")->click();
        QCOMPARE(fixture->messages.texts().size(), 1);
        QVERIFY(fixture->messages.texts()[0].startsWith(QStringLiteral("用户名或密码错误")));
        QCOMPARE(fixture->messages.requests[0].caption, QStringLiteral("发生错误"));
        QCOMPARE(list()->rowCount(), 4);
        QCOMPARE(server.subjectsLeft().size(), 4);
    }

    void deletionOfAMessageChangedOnTheServerIsRefused()
    {
        server.removeMessage(QStringLiteral("m1"));
        list()->topLevelItem(0)->setSelected(true);
        control<QPushButton>(window, "删除按钮1")->click();
        QCOMPARE(fixture->messages.texts(), (QStringList{"服务器上的邮件已有变动，请重新接收邮件后再删除"}));
        QCOMPARE(server.subjectsLeft(), (QStringList{"m2", "pic", "m4"}));
    }

    void htmlViewShowsThePageWithItsEmbeddedPicture()
    {
        control<QPushButton>(window, "超文本")->click();
        QCOMPARE(fixture->messages.texts(), (QStringList{"没有选择邮件"}));
        choose(2);
        control<QPushButton>(window, "超文本")->click();
        auto *view = htmlWindow();
        QVERIFY(view);
        QCOMPARE(view->windowTitle(), QStringLiteral("超文本浏览窗口"));
        auto *browser = control<QTextBrowser>(view, "超文本浏览框");
        QVERIFY(browser->toPlainText().contains(QStringLiteral("你好")));
        const QString page = HtmlViewWindow::pagePath(fixture->context);
        QFile written(page);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll().contains("cid:logo@x"));
        QVERIFY(QFile::exists(page + QStringLiteral("logo@x")));
        QVERIFY(!browser->document()->resource(QTextDocument::ImageResource, QUrl("cid:logo@x")).isNull());
        QVERIFY(browser->loadResource(QTextDocument::ImageResource, QUrl("http://127.0.0.1:1/track.png")).isNull());
        view->resize(700, 500);
        QCOMPARE(browser->geometry(), QRect(0, 0, 694, 467));
    }

    void htmlViewOfAMessageWithoutHtmlIsEmpty()
    {
        choose(0);
        control<QPushButton>(window, "超文本")->click();
        QVERIFY(htmlWindow());
        QCOMPARE(QFileInfo(HtmlViewWindow::pagePath(fixture->context)).size(), 0);
    }

    // Like every window, both open centred over the main window and close on
    // Escape, with or without a window manager.
    void htmlViewAndAttachmentsOpenCentred()
    {
        choose(2);
        control<QPushButton>(window, "超文本")->click();
        QWidget *view = htmlWindow();
        QVERIFY(view);
        QVERIFY(centredOver(view, window));
        QVERIFY(closesOnEscape(view));
        control<QPushButton>(window, "查看附件按钮")->click();
        QWidget *attachments = attachmentWindow();
        QVERIFY(attachments);
        QVERIFY(centredOver(attachments, window));
        QVERIFY(closesOnEscape(attachments));
    }

    void attachmentsOfTheChosenMessageOnly()
    {
        control<QPushButton>(window, "查看附件按钮")->click();
        QCOMPARE(fixture->messages.texts(), (QStringList{"没有选择邮件"}));
        choose(2);
        control<QPushButton>(window, "查看附件按钮")->click();
        QWidget *attachments = attachmentWindow();
        QVERIFY(attachments);
        ReportList *rows = control<ReportList>(attachments, "超级列表框");
        QCOMPARE(rows->rowCount(), 3);
        QCOMPARE(rows->cellText(0, 0), QStringLiteral("logo@x"));
        QCOMPARE(rows->cellText(0, 4), QStringLiteral("真"));
        QCOMPARE(rows->cellText(1, 0), QStringLiteral("../../evil.txt"));
        attachments->close();
        QTRY_VERIFY(!attachmentWindow());
        choose(0);
        control<QPushButton>(window, "查看附件按钮")->click();
        QTRY_COMPARE(control<ReportList>(attachmentWindow(), "超级列表框")->rowCount(), 0);
    }

    void savingWritesTheChosenRowUnderASafeName()
    {
        choose(2);
        control<QPushButton>(window, "查看附件按钮")->click();
        QWidget *attachments = attachmentWindow();
        ReportList *rows = control<ReportList>(attachments, "超级列表框");
        auto *save = control<QPushButton>(attachments, "保存附件按钮");
        save->click();
        QCOMPARE(fixture->messages.texts(), (QStringList{"没有选择附件"}));
        rows->selectRow(2);
        const QString target = fixture->program.dir() + QStringLiteral("/saved.txt");
        fixture->files.answers.enqueue(target);
        save->click();
        QCOMPARE(fixture->files.requests.last(), QStringLiteral("save|保存附件|evil.txt|"));
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll().trimmed(), QByteArray("second"));
        QCOMPARE(fixture->messages.texts().last(), QStringLiteral("保存成功"));
        QCOMPARE(fixture->messages.requests.last().caption, QStringLiteral("保存附件"));
        const qsizetype boxes = fixture->messages.requests.size();
        rows->selectRow(1);
        save->click();  // cancelled
        QCOMPARE(fixture->messages.requests.size(), boxes);
        control<QPushButton>(attachments, "返回按钮")->click();
        QTRY_VERIFY(!attachmentWindow());
    }

private:
    ReportList *list() { return control<ReportList>(window, "超级列表框"); }
    QString text() { return control<QPlainTextEdit>(window, "邮件内容编辑框1")->toPlainText(); }
    void choose(int row)
    {
        QTreeWidgetItem *item = list()->topLevelItem(row);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualItemRect(item).center());
    }
    QWidget *topLevel(const QString &title)
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->windowTitle() == title && widget->isVisible())
                return widget;
        return nullptr;
    }
    QWidget *htmlWindow() { return topLevel(QStringLiteral("超文本浏览窗口")); }
    QWidget *attachmentWindow() { return topLevel(QStringLiteral("附件信息")); }

    Pop3TestServer server;
    std::unique_ptr<ShellFixture> fixture;
    QPointer<MainWindow> window;
};

QTEST_MAIN(MailboxViewTest)
#include "mailbox_view_test.moc"
