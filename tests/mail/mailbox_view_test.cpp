/*
 * Drives the mail tab of the main window against a local POP3 test server holding four messages,
 * one of them an HTML message with an embedded picture and two attachments of the same name. init
 * opens the tab, receives all four and clears the recorded message boxes, so each test starts from
 * a full list and sees only its own dialogs. Tests click real buttons and rows and script the
 * answers to message boxes and file dialogs through the fixture. They then compare the list, the
 * stored message and attachment files, and what the server still holds.
 */
#include "mail/html_view.h"
#include "mail/mail_files.h"
#include "mail/mail_store.h"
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

// A 4×4 red PNG, used as the embedded picture.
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
    // The related part holds the HTML and the PNG under Content-ID logo@x; the page also links a
    // remote image. Two text attachments share the file name ../../evil.txt, with bodies "first"
    // and "second", so the pic message has three attachments in all.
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
    // The server's order is m1, m2, pic, m4; only m1 has a Reply-To.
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
        // load returns a description of anything it lacks, and an empty string when ready.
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
        // Receiving can take up to 20 seconds; the success box reports four new messages.
        QTRY_VERIFY_WITH_TIMEOUT(fixture->messages.texts().contains(QStringLiteral("接收完毕，新邮件4封")), 20000);
        // Forgets the receiving boxes so each test counts only its own.
        fixture->messages.requests.clear();
    }

    void cleanup()
    {
        // The HTML and attachment windows are closed first, then the main window is deleted and
        // its deferred deletions are flushed before the fixture goes.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget != window)
                widget->close();
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fixture.reset();
    }

    void chosenRowShowsSubjectBodyAndReplyAddress()
    {
        // Without dates the message stored last is listed first.
        QCOMPARE(subjects(), (QStringList{"m4", "pic", "m2", "m1"}));
        choose(row("m1"));
        // The sender line shows the Reply-To address, not From, after the body and two blank
        // lines.
        QCOMPARE(text(), QStringLiteral("主题：m1\n\nbody one\n\n\n发件人：back@example.com"));
        choose(row("m2"));
        // m2 has no Reply-To, so the sender line stays empty even though From is set.
        QCOMPARE(text(), QStringLiteral("主题：m2\n\nbody two\n\n\n发件人："));
        QCOMPARE(fixture->context.selectedMessage, 2);
    }

    // "删除邮件" asks twice: whether to delete (否 keeps all) and whether
    // the server loses the messages too (否: only this computer).
    void deletionAsksThenDeletesHereOrAlsoOnTheServer()
    {
        const QStringList question{"确定要删除选中的2封邮件吗？"};
        select({"m2", "pic"});
        // One scripted No ends the deletion after the first question, and all four rows stay.
        fixture->messages.script(MessageAnswer::No);
        control<QPushButton>(window, "删除按钮1")->click();
        QCOMPARE(fixture->messages.texts(), question);
        QCOMPARE(fixture->messages.requests[0].buttons, MessageButtons::YesNo);
        QCOMPARE(list()->rowCount(), 4);

        fixture->messages.requests.clear();
        // Yes to deleting, then No to the server: only the local copies go.
        fixture->messages.script(MessageAnswer::Yes);
        fixture->messages.script(MessageAnswer::No);
        control<QPushButton>(window, "删除按钮1")->click();
        QCOMPARE(fixture->messages.texts().last(), QStringLiteral("删除成功"));
        QCOMPARE(subjects(), (QStringList{"m4", "m1"}));
        QCOMPARE(storedSubjects(), (QStringList{"m1", "m4"}));
        // The server still has all four.
        QCOMPARE(server.subjectsLeft().size(), 4);
        QCOMPARE(storedAttachments(), 0);  // pic's three went with it
        // Deleted here only, they stay deleted when the server is read again.
        control<QPushButton>(window, "接收邮件")->click();
        QTRY_VERIFY_WITH_TIMEOUT(fixture->messages.texts().contains(QStringLiteral("接收完毕，新邮件0封")), 20000);
        QCOMPARE(subjects(), (QStringList{"m4", "m1"}));

        select({"m4"});
        // Yes twice also deletes m4 on the server, leaving m1, m2 and pic there.
        fixture->messages.script(MessageAnswer::Yes);
        fixture->messages.script(MessageAnswer::Yes);
        control<QPushButton>(window, "删除按钮1")->click();
        QCOMPARE(fixture->messages.texts().last(), QStringLiteral("删除成功"));
        QCOMPARE(server.subjectsLeft(), (QStringList{"m1", "m2", "pic"}));
        QCOMPARE(storedSubjects(), (QStringList{"m1"}));
        // The rows keep their records after the store was renumbered.
        choose(0);
        QCOMPARE(text(), QStringLiteral("主题：m1\n\nbody one\n\n\n发件人：back@example.com"));
    }

    void serverDeletionThatFailsDeletesNothing()
    {
        control<QLineEdit>(window, "密码1")->setText(QStringLiteral("wrong"));
        select({"m1"});
        fixture->messages.script(MessageAnswer::Yes);
        fixture->messages.script(MessageAnswer::Yes);
        control<QPushButton>(window, "删除按钮1")->click();
        // The three boxes are the two questions and then the server's login error.
        QCOMPARE(fixture->messages.texts().size(), 3);
        QVERIFY(fixture->messages.texts()[2].startsWith(QStringLiteral("用户名或密码错误")));
        QCOMPARE(fixture->messages.requests[2].caption, QStringLiteral("发生错误"));
        // The failed server step leaves the list, the store and the server unchanged.
        QCOMPARE(list()->rowCount(), 4);
        QCOMPARE(storedSubjects().size(), 4);
        QCOMPARE(server.subjectsLeft().size(), 4);
    }

    // A message already gone from the server is found by its identifier:
    // no other message is deleted in its place.
    void serverDeletionGoesByIdentifier()
    {
        // m1 is gone from the server before the deletion, so deleting by position would have hit
        // another message.
        server.removeMessage(QStringLiteral("m1"));
        select({"m1", "m4"});
        fixture->messages.script(MessageAnswer::Yes);
        fixture->messages.script(MessageAnswer::Yes);
        control<QPushButton>(window, "删除按钮1")->click();
        QCOMPARE(fixture->messages.texts().last(), QStringLiteral("删除成功"));
        QCOMPARE(server.subjectsLeft(), (QStringList{"m2", "pic"}));
        QCOMPARE(storedSubjects(), (QStringList{"m2", "pic"}));
    }

    // 回复, 转发, 删除邮件, 查看附件 and 超文本 wait for a chosen message:
    // disabled whenever no row is selected, after a listing or a tab
    // change too.
    void commandsOnMessagesNeedAChosenOne()
    {
        const QList<QPushButton *> commands{control<QPushButton>(window, "回复按钮"), control<QPushButton>(window, "转发按钮"),
                                            control<QPushButton>(window, "删除按钮1"), control<QPushButton>(window, "查看附件按钮"),
                                            control<QPushButton>(window, "超文本")};
        const auto enabled = [&commands] {
            QList<bool> states;
            for (QPushButton *command : commands)
                states.append(command->isEnabled());
            return states;
        };
        const QList<bool> none(commands.size(), false);
        const QList<bool> all(commands.size(), true);
        // Right after the listing in init, no row is selected and every command is disabled.
        QCOMPARE(enabled(), none);
        choose(row("m2"));
        QCOMPARE(enabled(), all);
        list()->clearSelection();
        QCOMPARE(enabled(), none);
        // Clicking disabled buttons shows no box.
        for (QPushButton *command : commands)
            command->click();
        QVERIFY(fixture->messages.requests.isEmpty());

        choose(row("m2"));
        auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("高级选择夹1"));
        // Switching to the diary tab and back lists the messages again and drops the selection.
        tabs->setCurrentIndex(MainWindow::DiaryTab);
        tabs->setCurrentIndex(MainWindow::MailTab);
        QCOMPARE(list()->rowCount(), 4);
        QCOMPARE(enabled(), none);

        select({"m1"});
        QCOMPARE(enabled(), all);
        fixture->messages.script(MessageAnswer::Yes);
        // After a local deletion the list has 3 rows and nothing is selected.
        fixture->messages.script(MessageAnswer::No);
        control<QPushButton>(window, "删除按钮1")->click();
        QCOMPARE(list()->rowCount(), 3);
        QCOMPARE(enabled(), none);
    }

    void htmlViewShowsThePageWithItsEmbeddedPicture()
    {
        choose(row("pic"));
        control<QPushButton>(window, "超文本")->click();
        auto *view = htmlWindow();
        QVERIFY(view);
        QCOMPARE(view->windowTitle(), QStringLiteral("超文本浏览窗口"));
        auto *browser = control<QTextBrowser>(view, "超文本浏览框");
        QVERIFY(browser->toPlainText().contains(QStringLiteral("你好")));
        // The page written to disk keeps the cid reference, and the picture is saved beside it
        // under the page path followed by logo@x.
        const QString page = HtmlViewWindow::pagePath(fixture->context);
        QFile written(page);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll().contains("cid:logo@x"));
        QVERIFY(QFile::exists(page + QStringLiteral("logo@x")));
        QVERIFY(!browser->document()->resource(QTextDocument::ImageResource, QUrl("cid:logo@x")).isNull());
        // The remote image is not fetched: loadResource returns nothing for it.
        QVERIFY(browser->loadResource(QTextDocument::ImageResource, QUrl("http://127.0.0.1:1/track.png")).isNull());
        view->resize(700, 500);
        // A 700×500 window gives the browser 694×467 at its origin.
        QCOMPARE(browser->geometry(), QRect(0, 0, 694, 467));
    }

    void htmlViewOfAMessageWithoutHtmlIsEmpty()
    {
        choose(row("m1"));
        control<QPushButton>(window, "超文本")->click();
        QVERIFY(htmlWindow());
        // With no HTML part the page file is written empty.
        QCOMPARE(QFileInfo(HtmlViewWindow::pagePath(fixture->context)).size(), 0);
    }

    // Like every window, both open centred over the main window and close on
    // Escape, with or without a window manager.
    void htmlViewAndAttachmentsOpenCentred()
    {
        choose(row("pic"));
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
        choose(row("pic"));
        control<QPushButton>(window, "查看附件按钮")->click();
        QWidget *attachments = attachmentWindow();
        QVERIFY(attachments);
        ReportList *rows = control<ReportList>(attachments, "超级列表框");
        QCOMPARE(rows->rowCount(), 3);
        // The inline picture is the first row, under its Content-ID.
        QCOMPARE(rows->cellText(0, 0), QStringLiteral("logo@x"));
        QCOMPARE(rows->cellText(0, 4), QStringLiteral("真"));
        // The attachment name is listed as stored, directory parts included.
        QCOMPARE(rows->cellText(1, 0), QStringLiteral("../../evil.txt"));
        attachments->close();
        QTRY_VERIFY(!attachmentWindow());
        choose(row("m1"));
        control<QPushButton>(window, "查看附件按钮")->click();
        // QTRY because the reopened window fills its rows after showing.
        QTRY_COMPARE(control<ReportList>(attachmentWindow(), "超级列表框")->rowCount(), 0);
    }

    void savingWritesTheChosenRowUnderASafeName()
    {
        choose(row("pic"));
        control<QPushButton>(window, "查看附件按钮")->click();
        QWidget *attachments = attachmentWindow();
        ReportList *rows = control<ReportList>(attachments, "超级列表框");
        auto *save = control<QPushButton>(attachments, "保存附件按钮");
        save->click();
        // Saving with no row selected only shows a box.
        QCOMPARE(fixture->messages.texts(), (QStringList{"没有选择附件"}));
        rows->selectRow(2);
        const QString target = fixture->program.dir() + QStringLiteral("/saved.txt");
        // The queued path is the file dialog's answer.
        fixture->files.answers.enqueue(target);
        save->click();
        // The name offered in the dialog drops the directory parts of the stored name.
        QCOMPARE(fixture->files.requests.last(), QStringLiteral("save|保存附件|evil.txt|"));
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // Row 2 holds the second of the same-named attachments, and its body is what gets written.
        QCOMPARE(saved.readAll().trimmed(), QByteArray("second"));
        QCOMPARE(fixture->messages.texts().last(), QStringLiteral("保存成功"));
        QCOMPARE(fixture->messages.requests.last().caption, QStringLiteral("保存附件"));
        const qsizetype boxes = fixture->messages.requests.size();
        rows->selectRow(1);
        // No answer is queued, so the dialog is cancelled and no box follows.
        save->click();  // cancelled
        QCOMPARE(fixture->messages.requests.size(), boxes);
        control<QPushButton>(attachments, "返回按钮")->click();
        QTRY_VERIFY(!attachmentWindow());
    }

    // The window keeps its rows' attachments by key: once their message
    // is deleted, saving one is refused rather than writing another's.
    void attachmentsOfADeletedMessageAreNotSaved()
    {
        choose(row("pic"));
        control<QPushButton>(window, "查看附件按钮")->click();
        QWidget *attachments = attachmentWindow();
        // Row 2 is selected in the attachment window before pic is deleted locally.
        control<ReportList>(attachments, "超级列表框")->selectRow(2);
        select({"pic"});
        fixture->messages.script(MessageAnswer::Yes);
        fixture->messages.script(MessageAnswer::No);
        control<QPushButton>(window, "删除按钮1")->click();
        QCOMPARE(fixture->messages.texts().last(), QStringLiteral("删除成功"));
        const qsizetype dialogs = fixture->files.requests.size();
        control<QPushButton>(attachments, "保存附件按钮")->click();
        QCOMPARE(fixture->messages.texts().last(), QStringLiteral("这个附件已随邮件删除"));
        // The refusal comes before any file dialog is opened.
        QCOMPARE(fixture->files.requests.size(), dialogs);
    }

private:
    ReportList *list() { return control<ReportList>(window, "超级列表框"); }
    QStringList subjects()
    {
        QStringList shown;
        // Column 1 holds the subject.
        for (int row = 0; row < list()->rowCount(); ++row)
            shown.append(list()->cellText(row, 1));
        return shown;
    }
    // Returns -1 when no row has that subject.
    int row(const char *subject) { return int(subjects().indexOf(QString::fromUtf8(subject))); }
    void select(const QStringList &subjects)
    {
        list()->clearSelection();
        for (const QString &subject : subjects)
            list()->topLevelItem(row(subject.toUtf8().constData()))->setSelected(true);
    }
    // The subjects of the message file, in record order.
    QStringList storedSubjects()
    {
        RecordDatabase store;
        const QString path = messageFilePath(fixture->context);
        store.open(path, QString());
        store.makeCurrent(path);
        QStringList stored;
        // The record-count check keeps an empty file from yielding a row.
        for (store.goFirst(); !store.afterLast() && store.recordCount() > 0; store.skip(1))
            stored.append(store.field(SubjectField).toString());
        return stored;
    }
    int storedAttachments()
    {
        RecordDatabase store;
        const QString path = attachmentFilePath(fixture->context);
        store.open(path, QString());
        store.makeCurrent(path);
        return store.recordCount();
    }
    QString text() { return control<QPlainTextEdit>(window, "邮件内容编辑框1")->toPlainText(); }
    void choose(int row)
    {
        QTreeWidgetItem *item = list()->topLevelItem(row);
        // A real click on the row's centre, so the view's own selection handling runs.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualItemRect(item).center());
    }
    QWidget *topLevel(const QString &title)
    {
        // Finds a visible top-level window by its title; nullptr if there is none.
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
