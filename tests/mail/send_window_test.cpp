/*
 * Drives the send-mail window end to end through the ContactWindow fixture. Tests open it from the
 * find tab, the mail tab menu, button 按钮7 or the reply and forward buttons, fill it and send to a
 * shared local SMTP sink or a ScriptedPeer. They then check what arrived, the status text, the
 * saved account or the questions asked through the scripted message boxes. initTestCase connects
 * the sink once and writes two attachment files into a temporary folder kept for the whole run.
 * Each test gets a fresh ContactWindow from init, and cleanup closes any window left open before
 * deleting it. Because the sink is shared, each test sends under its own sender address and reads
 * back only that sender's mail.
 */
#include "mail/mail_files.h"
#include "mail/mail_store.h"
#include "mail/send_window.h"
#include "platform/widgets/report_list.h"
#include "support/contact_window.h"
#include "support/controls.h"
#include "support/file_contents.h"
#include "support/scripted_peer.h"
#include "support/smtp_sink.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QWindow>

using namespace qm;
using namespace qm::test;

namespace {

// Builds a contact in the category 同学 with an email address, so the find-tab tests can step
// through two contacts of one category.
Contact classmate(const char *name, const char *email)
{
    Contact contact = contactNamed(QString::fromUtf8(name), QStringLiteral("同学"));
    contact.email = QString::fromUtf8(email);
    return contact;
}

// Deterministic binary content, so a round trip can be checked by calling this again with the same
// size. Each byte is the low 8 bits of (i * 131) >> 3, e.g. i = 1 gives 16 and i = 8 gives 131.
// Since 131 is odd, every byte value, zero and those above 127 included, appears within the first
// 2048 bytes.
QByteArray binaryBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131) >> 3);
    return bytes;
}

}  // namespace

class SendWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once for the whole test class. The sink reports in reason why it could not connect. The
    // first file's name has a blank and non-ASCII characters, and its text has a line holding only
    // a dot, which must survive the SMTP data transfer unchanged. The second is 70000 bytes of
    // binary.
    void initTestCase()
    {
        QVERIFY(files.isValid());
        QString reason;
        QVERIFY2(sink.connect(reason), qPrintable(reason));
        first = files.filePath(QStringLiteral("会议纪要 第1版.txt"));
        second = files.filePath(QStringLiteral("数据.bin"));
        QVERIFY(writeFile(first, QStringLiteral("纪要\n.\n完").toUtf8()));
        QVERIFY(writeFile(second, binaryBytes(70000)));
    }

    // A new window per test, so mail tab, database and attachment state never leak between tests;
    // 张三 comes before 李四 in the category view.
    void init()
    {
        app = std::make_unique<ContactWindow>(
            QList<Contact>{classmate("张三", "zhang@example.cn"), classmate("李四", "li@example.cn")});
        QVERIFY(app->isOpen());
    }

    // The window is a QPointer, so it is null here when a test already closed and deleted it.
    // Posting the DeferredDelete events destroys a closed window before its application context is
    // reset under it.
    void cleanup()
    {
        if (window) {
            app->fixture->messages.script(MessageAnswer::Yes);  // drop what a test left unsent
            window->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app.reset();
    }

    // For the category view and for 全部 alike, stepping once to 李四 and pressing 发信 must open the
    // send window addressed to that contact. The window must have its fixed size, no attachment
    // count and a masked password box.
    void fillsTheRecipientFromTheContactShown()
    {
        app->selectTab(MainWindow::FindTab);
        for (const QString &category : {QStringLiteral("同学"), QStringLiteral("全部")}) {
            app->chooseCategory(category);
            app->clickButton("下一位按钮");
            QCOMPARE(app->labelText("姓名标签"), QStringLiteral("李四"));
            app->clickButton("发信");
            QVERIFY(openedWindow());
            QCOMPARE(window->windowTitle(), QStringLiteral("发送邮件"));
            QCOMPARE(window->size(), QSize(603, 441));
            QCOMPARE(text("收信人邮件地址编辑框"), QStringLiteral("li@example.cn"));
            QCOMPARE(control<QLabel>(window, "附件标签")->text(), QString());
            QCOMPARE(control<QLineEdit>(window, "密码输入框")->echoMode(), QLineEdit::Password);

            // Closing shows the first contact of the category view.
            window->close();
            // Per the code, the category view shows 张三 again after closing, while the 全部 view
            // shows an empty name label.
            QCOMPARE(app->labelText("姓名标签"), category == QStringLiteral("同学") ? QStringLiteral("张三") : QString());
            // Flushing the deferred deletes proves closing the window also deletes it, since the
            // QPointer only turns null then.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!window);
        }
    }

    // A new mail leaves the mailbox as it was.
    void opensFromTheMailTabKeepingTheList()
    {
        app->selectTab(MainWindow::FindTab);
        app->chooseCategory(QStringLiteral("同学"));
        app->selectTab(MainWindow::MailTab);  // the tab reset empties the category view
        auto *mailList = app->child<ReportList>("超级列表框");
        // Runs twice: a null opener means the mail tab menu item (3, 1), otherwise the 按钮7 button.
        // Each pass adds a row first, and rows is addRow's return plus one, the count the list
        // must still have once the window is open.
        for (QPushButton *opener : {static_cast<QPushButton *>(nullptr), app->child<QPushButton>("按钮7")}) {
            const int rows = mailList->addRow({QStringLiteral("王五"), QStringLiteral("问候")}) + 1;
            if (opener)
                opener->click();
            else
                app->clickMenuItem(3, 1);
            QVERIFY(openedWindow());
            QCOMPARE(mailList->rowCount(), rows);
            QCOMPARE(text("收信人邮件地址编辑框"), QString());
            // Opening the send window must leave no record file current.
            QVERIFY(app->context.database.currentPath().isEmpty());  // every file closed
            window->close();
        }
    }

    // Replies and forwards of stored mail, read back from the server.
    void repliesAndForwardsCarryTheOriginal()
    {
        // Stores two messages directly in the mail store, so the reply and forward buttons work
        // without a POP3 server.
        storeMessages();
        app->selectTab(MainWindow::MailTab);
        auto *mailList = app->child<ReportList>("超级列表框");
        // The list holds both stored messages, with the later "Re: 资料" in row 0 and the party
        // question in row 1.
        QCOMPARE(mailList->rowCount(), 2);
        QCOMPARE(mailList->cellText(0, 1), QStringLiteral("Re: 资料"));  // newest first

        const QString sender = QStringLiteral("replies@example.cn");
        // Replying to row 1 must address the reply-to address, not the sender, and add Re: to the
        // subject.
        chooseRow(1);
        app->clickButton("回复按钮");
        QVERIFY(openedWindow());
        QCOMPARE(text("收信人邮件地址编辑框"), QStringLiteral("back@example.cn"));
        QCOMPARE(text("邮件标题编辑框"), QStringLiteral("Re: 周末聚会"));
        fillServer(QStringLiteral("starttls"), sender);
        QCOMPARE(sendAndWait(), QStringLiteral("发送邮件成功!"));
        window->close();

        // Forwarding row 0 starts with no recipient and carries both stored attachments, so the
        // count label shows 2. A recipient is therefore set before sending.
        chooseRow(0);
        app->clickButton("转发按钮");
        QVERIFY(openedWindow());
        QCOMPARE(text("收信人邮件地址编辑框"), QString());
        QCOMPARE(text("邮件标题编辑框"), QStringLiteral("Fw: Re: 资料"));
        QCOMPARE(control<QLabel>(window, "附件标签")->text(), QStringLiteral("2"));
        fillServer(QStringLiteral("starttls"), sender);
        setText("收信人邮件地址编辑框", QStringLiteral("li@example.cn"));
        QCOMPARE(sendAndWait(), QStringLiteral("发送邮件成功!"));

        // The sink returns this sender's messages in the order they were sent, so index 0 is the
        // reply and index 1 the forward.
        const QList<SpooledMessage> received = sink.messagesFrom(sender);
        QCOMPARE(received.size(), 2);
        const ParsedMessage reply = parseMessage(received[0].bytes);
        QCOMPARE(reply.to, QStringLiteral("back@example.cn"));
        QCOMPARE(reply.subject, QStringLiteral("Re: 周末聚会"));
        // The header is matched with CRLF on both sides so that only a whole header line counts.
        // The stored message id gains its angle brackets.
        QVERIFY2(reply.headers.contains("\r\nIn-Reply-To: <party@example.cn>\r\n"), reply.headers.constData());
        QVERIFY2(reply.headers.contains("\r\nReferences: <party@example.cn>\r\n"), reply.headers.constData());
        QVERIFY2(reply.body.startsWith(QStringLiteral("\r\n在 2026年12月14日 09:30，张三 <zhang@example.cn> 写道：\r\n"
                                                      "> 周六下午三点\r\n> 公园门口\r\n")),
                 qPrintable(reply.body));
        QVERIFY(reply.attachments.isEmpty());

        const ParsedMessage forward = parseMessage(received[1].bytes);
        QCOMPARE(forward.subject, QStringLiteral("Fw: Re: 资料"));
        QVERIFY(!forward.headers.contains("In-Reply-To"));
        QVERIFY(forward.body.contains(QStringLiteral("> 见附件")));
        QCOMPARE(forward.attachments.size(), 2);
        // Both attachments share one file name yet arrive as two parts with their own contents,
        // the second being 3000 binary bytes.
        QCOMPARE(forward.attachments[0], (QPair<QString, QByteArray>{"名单.txt", "张三\n李四"}));
        QCOMPARE(forward.attachments[1], (QPair<QString, QByteArray>{"名单.txt", binaryBytes(3000)}));
    }

    // Choosing a server from the list rewrites the sender as the user name, @, and the server name
    // after its smtp. prefix. The label 标签4 shows that domain.
    void choosingAServerMakesTheSenderAddress()
    {
        openFromMailTab();
        auto *servers = control<QComboBox>(window, "组合框15");
        auto *user = control<QLineEdit>(window, "用户名输入框");
        auto *sender = control<QLineEdit>(window, "发信人邮件地址编辑框");
        ContactWindow::typeText(user, QStringLiteral("zhang"));
        chooseListItem(servers, QStringLiteral("smtp.163.com"));
        QCOMPARE(sender->text(), QStringLiteral("zhang@163.com"));
        QCOMPARE(control<QLabel>(window, "标签4")->text(), QStringLiteral("163.com"));

        // A domain of 214 characters, 40 times mail. plus example.edu.cn, must reach the sender
        // address uncut.
        const QString longDomain = QStringLiteral("mail.").repeated(40) + QStringLiteral("example.edu.cn");
        servers->addItem(QStringLiteral("smtp.") + longDomain);
        chooseListItem(servers, QStringLiteral("smtp.") + longDomain);
        QCOMPARE(sender->text(), QStringLiteral("zhang@") + longDomain);
        // A server name that is only the prefix leaves the domain empty, giving "zhang@".
        chooseListItem(servers, QStringLiteral("smtp."));
        QCOMPARE(sender->text(), QStringLiteral("zhang@"));

        // Typing a server or changing the user name leaves the sender alone.
        ContactWindow::typeText(user, QStringLiteral("wang"));
        servers->lineEdit()->selectAll();
        ContactWindow::typeText(servers->lineEdit(), QStringLiteral("smtp.qq.com"));
        QCOMPARE(sender->text(), QStringLiteral("zhang@"));
    }

    // Button 按钮1 saves the account into the my1 record file, opened with the login key. The test
    // reads it back and expects one record, with field 1 the user name and field 2 the password.
    // The password holds a blank and non-ASCII text, and must come back byte for byte.
    void savesTheAccount()
    {
        openFromMailTab();
        ContactWindow::typeText(control<QLineEdit>(window, "用户名输入框"), QStringLiteral("zhang"));
        ContactWindow::typeText(control<QLineEdit>(window, "密码输入框"), QStringLiteral("秘密 pass"));
        setText("组合框15", QStringLiteral("smtp.example.cn"));
        setText("组合框5", QStringLiteral("587"));
        setText("发信人邮件地址编辑框", QStringLiteral("zhang@example.cn"));
        QTest::mouseClick(control<QPushButton>(window, "按钮1"), Qt::LeftButton);
        window->close();

        RecordDatabase &database = app->context.database;
        const QString account = app->context.dataPath(QStringLiteral("my1"));
        QVERIFY(database.open(account, app->context.loginKey));
        database.makeCurrent(account);
        QCOMPARE(database.recordCount(), 1);
        QCOMPARE(database.field(1).toString(), QStringLiteral("zhang"));
        QCOMPARE(database.field(2).toString(), QStringLiteral("秘密 pass"));
        database.closeAll();

        // The server, port and sender come back with the account.
        openFromMailTab();
        QCOMPARE(text("用户名输入框"), QStringLiteral("zhang"));
        QCOMPARE(text("密码输入框"), QStringLiteral("秘密 pass"));
        QCOMPARE(control<QComboBox>(window, "组合框15")->currentText(), QStringLiteral("smtp.example.cn"));
        QCOMPARE(control<QComboBox>(window, "组合框5")->currentText(), QStringLiteral("587"));
        QCOMPARE(text("发信人邮件地址编辑框"), QStringLiteral("zhang@example.cn"));
    }

    // Sends one mail with both files to two To addresses, one Cc and two Bcc addresses. The Bcc
    // pair is separated by a wide semicolon, so that separator must split addresses too. The body
    // has a line of only a dot and a line starting with a dot.
    void sendsToEveryRecipientWithTheFiles()
    {
        openFromMailTab();
        attach(first);
        attach(second);
        QCOMPARE(control<QLabel>(window, "附件标签")->text(), QStringLiteral("2"));
        const QString sender = QStringLiteral("files@example.cn");
        fillServer(QStringLiteral("starttls"), sender);
        setText("收信人邮件地址编辑框", QStringLiteral("张三 <zhang@example.cn>, li@example.cn"));
        setText("抄送邮件地址编辑框", QStringLiteral("王五 <wang@example.cn>"));
        setText("暗送邮件地址编辑框", QStringLiteral("hidden@example.cn；zhao@example.cn"));
        setText("邮件标题编辑框", QStringLiteral("周末聚会（请回复）"));
        const QString body = QStringLiteral("各位好：\n.\n.net 的资料见附件\n");
        control<QPlainTextEdit>(window, "邮件内容编辑框")->setPlainText(body);
        QCOMPARE(sendAndWait(), QStringLiteral("发送邮件成功!"));
        QCOMPARE(text("邮件标题编辑框"), QStringLiteral("周末聚会（请回复）"));  // the window keeps its contents

        QList<SpooledMessage> received = sink.messagesFrom(sender);
        QCOMPARE(received.size(), 1);
        // Every address, named or not, becomes an envelope recipient, in To, Cc, Bcc order.
        QCOMPARE(received[0].recipients, QStringList({"zhang@example.cn", "li@example.cn", "wang@example.cn",
                                                      "hidden@example.cn", "zhao@example.cn"}));
        ParsedMessage parsed = parseMessage(received[0].bytes);
        // Bcc addresses reach the sink only through the envelope and never appear in any header.
        QVERIFY(!parsed.headers.contains("hidden") && !parsed.headers.contains("zhao") && !parsed.headers.contains("Bcc"));
        QCOMPARE(parsed.subject, QStringLiteral("周末聚会（请回复）"));
        QCOMPARE(parsed.to, QStringLiteral("张三 <zhang@example.cn>, li@example.cn"));
        QCOMPARE(parsed.cc, QStringLiteral("王五 <wang@example.cn>"));
        // The body arrives with each LF turned into CRLF and its dot lines intact.
        QCOMPARE(parsed.body, QString(body).replace(u'\n', QStringLiteral("\r\n")));
        checkFiles(parsed);

        // The window shows what goes with the mail; cleared, nothing does.
        QCOMPARE(control<QLabel>(window, "附件列表")->toolTip(), QStringLiteral("会议纪要 第1版.txt、数据.bin"));
        // Clearing the files empties both labels and the context's attachment count, so the next
        // send is a single text/plain part.
        QTest::mouseClick(control<QPushButton>(window, "清除附件按钮"), Qt::LeftButton);
        QCOMPARE(control<QLabel>(window, "附件标签")->text(), QString());
        QCOMPARE(control<QLabel>(window, "附件列表")->text(), QString());
        QCOMPARE(app->context.attachmentCount, 0);
        QCOMPARE(sendAndWait(), QStringLiteral("发送邮件成功!"));
        received = sink.messagesFrom(sender);
        QCOMPARE(received.size(), 2);
        parsed = parseMessage(received[1].bytes);
        QCOMPARE(parsed.contentType, QStringLiteral("text/plain"));
        QVERIFY(parsed.attachments.isEmpty());
    }

    // A second mail carries no file of the first, and the window says so.
    void aNewMailStartsWithoutTheLastOnesFiles()
    {
        // The first mail carries one file; after closing, a newly opened window must show no file
        // and send none.
        openFromMailTab();
        attach(first);
        const QString sender = QStringLiteral("second@example.cn");
        fillServer(QStringLiteral("starttls"), sender);
        setText("收信人邮件地址编辑框", QStringLiteral("li@example.cn"));
        QCOMPARE(sendAndWait(), QStringLiteral("发送邮件成功!"));
        window->close();
        openFromMailTab();
        QCOMPARE(control<QLabel>(window, "附件标签")->text(), QString());
        QCOMPARE(control<QLabel>(window, "附件列表")->text(), QString());
        fillServer(QStringLiteral("starttls"), sender);
        setText("收信人邮件地址编辑框", QStringLiteral("li@example.cn"));
        QCOMPARE(sendAndWait(), QStringLiteral("发送邮件成功!"));
        const QList<SpooledMessage> received = sink.messagesFrom(sender);
        QCOMPARE(received.size(), 2);
        QCOMPARE(parseMessage(received[0].bytes).attachments.size(), 1);
        QVERIFY(parseMessage(received[1].bytes).attachments.isEmpty());
    }

    // Each row breaks one thing and names the status prefix and the text the status must contain.
    // An empty status prefix matches any status, since every string starts with the empty string.
    // fileGone attaches a file and deletes it before sending.
    void reportsWhyNothingWasSent_data()
    {
        QTest::addColumn<QString>("listener");  // empty: a port where nothing listens
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<bool>("fileGone");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("reason");
        const QString failed = QStringLiteral("连接邮件服务器失败! ");
        QTest::newRow("wrong password") << "starttls" << "wrong" << "li@example.cn" << false << failed << "535";
        QTest::newRow("nobody listening") << "" << "" << "li@example.cn" << false << failed << "连不上服务器";
        QTest::newRow("certificate of a stranger") << "stranger" << "" << "li@example.cn" << false << failed << "证书";
        QTest::newRow("not an address") << "starttls" << "" << "李四" << false << "" << "“李四”不是有效的邮件地址";
        QTest::newRow("file deleted") << "starttls" << "" << "li@example.cn" << true << "" << "gone.txt";
    }

    void reportsWhyNothingWasSent()
    {
        QFETCH(QString, listener);
        QFETCH(QString, password);
        QFETCH(QString, recipient);
        QFETCH(bool, fileGone);
        QFETCH(QString, status);
        QFETCH(QString, reason);
        openFromMailTab();
        const QString sender = QStringLiteral("failure-%1@example.cn").arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        fillServer(listener, sender);
        // fillServer has already set a port; this overrides it with a port that nobody listens on.
        if (listener.isEmpty())
            setText("组合框5", QString::number(closedPort()));
        // Only the wrong-password row replaces the sink's password that fillServer entered.
        if (!password.isEmpty())
            setText("密码输入框", password);
        setText("收信人邮件地址编辑框", recipient);
        if (fileGone) {
            const QString gone = files.filePath(QStringLiteral("gone.txt"));
            QVERIFY(writeFile(gone, "soon gone"));
            attach(gone);
            QVERIFY(QFile::remove(gone));
        }
        const QString shown = sendAndWait();
        QVERIFY2(shown.startsWith(status) && shown.contains(reason), qPrintable(shown));
        QVERIFY(sink.messagesFrom(sender).isEmpty());
    }

    // A refusal of several lines shows whole in the status strip, not cut
    // after its first line.
    void aRefusalShowsWhole()
    {
        // The peer's EHLO reply offers no extension and the user name is cleared, so the session
        // goes straight to MAIL. Every RCPT is accepted except one naming nobody, which gets a 550
        // refusal.
        ScriptedPeer peer("220 peer\r\n", [](const QByteArray &line) -> QByteArray {
            if (line.startsWith("EHLO"))
                return "250 peer\r\n";
            if (line.startsWith("RCPT") && line.contains("nobody"))
                return "550 5.1.1 no such user here\r\n";
            if (line.startsWith("MAIL") || line.startsWith("RCPT"))
                return "250 ok\r\n";
            return line.startsWith("QUIT") ? QByteArray("221 bye\r\n") : QByteArray("250 ok\r\n");
        });
        openFromMailTab();
        setText("组合框15", QStringLiteral("127.0.0.1"));
        setText("组合框5", QString::number(peer.port()));
        setText("用户名输入框", QString());
        setText("发信人邮件地址编辑框", QStringLiteral("me@example.cn"));
        setText("收信人邮件地址编辑框", QStringLiteral("li@example.cn, nobody@example.cn"));
        const QString shown = sendAndWait();
        // The status must name the refused address and also hold the text saying the mail reached
        // no one.
        QVERIFY2(shown.contains(QStringLiteral("nobody@example.cn")) && shown.contains(QStringLiteral("邮件没有发送给任何人")),
                 qPrintable(shown));
        auto *area = control<QScrollArea>(window, "状态区域");
        auto *status = control<QLabel>(window, "状态标签");
        // Lets the layout settle before measuring. The whole text must fit the status area's
        // viewport at its width without a vertical scroll bar, and the tooltip must hold it in
        // full.
        QCoreApplication::processEvents();
        QVERIFY2(status->heightForWidth(area->viewport()->width()) <= area->viewport()->height(), qPrintable(shown));
        QVERIFY(!area->verticalScrollBar()->isVisible());
        QCOMPARE(status->toolTip(), shown);
    }

    // Two clicks in a row: the second comes while the first send runs and must start nothing, so
    // the sink gets exactly one message. The result is awaited directly because the send was
    // already started by the clicks.
    void refusesASecondSendWhileOneRuns()
    {
        openFromMailTab();
        const QString sender = QStringLiteral("twice@example.cn");
        fillServer(QStringLiteral("starttls"), sender);
        setText("收信人邮件地址编辑框", QStringLiteral("li@example.cn"));
        auto *send = control<QPushButton>(window, "发送邮件按钮");
        QTest::mouseClick(send, Qt::LeftButton);
        QTest::mouseClick(send, Qt::LeftButton);
        QCOMPARE(waitForResult(), QStringLiteral("发送邮件成功!"));
        QCOMPARE(sink.messagesFrom(sender).size(), 1);
    }

    // Button 按钮1 saves while both account boxes are still empty. Return in each box must move the
    // focus on without sending, closing or saving. No button may be default or autoDefault, since
    // one would take Return in the dialog. The saved user name must still be empty afterwards.
    void enterMovesOnAndSavesNothing()
    {
        openFromMailTab();
        QTest::mouseClick(control<QPushButton>(window, "按钮1"), Qt::LeftButton);  // saves two empty fields
        for (const char *name : {"用户名输入框", "密码输入框", "收信人邮件地址编辑框", "邮件标题编辑框"}) {
            auto *box = control<QLineEdit>(window, name);
            box->setFocus();
            ContactWindow::typeText(box, QStringLiteral("typed"));
            QTest::keyClick(box, Qt::Key_Return);
            QVERIFY2(!box->hasFocus(), name);
            QVERIFY(window->isVisible());
        }
        QVERIFY(!window->isSending());
        for (QPushButton *button : window->findChildren<QPushButton *>())
            QVERIFY(!button->isDefault() && !button->autoDefault());
        window->close();
        RecordDatabase &database = app->context.database;
        const QString account = app->context.dataPath(QStringLiteral("my1"));
        QVERIFY(database.open(account, app->context.loginKey));
        database.makeCurrent(account);
        QCOMPARE(database.field(1).toString(), QString());
        database.closeAll();
    }

    void closingDuringASendAsksFirst()
    {
        // A server that needs no login and never answers the end of the data.
        ScriptedPeer peer("220 peer\r\n", [](const QByteArray &line) -> QByteArray {
            if (line.startsWith("EHLO"))
                return "250 peer\r\n";
            if (line.startsWith("MAIL") || line.startsWith("RCPT"))
                return "250 ok\r\n";
            if (line.startsWith("DATA"))
                return "354 go on\r\n";
            return line.startsWith("QUIT") ? QByteArray("221 bye\r\n") : QByteArray("");
        });
        openFromMailTab();
        setText("组合框15", QStringLiteral("127.0.0.1"));
        setText("组合框5", QString::number(peer.port()));
        setText("用户名输入框", QString());
        setText("发信人邮件地址编辑框", QStringLiteral("me@example.cn"));
        setText("收信人邮件地址编辑框", QStringLiteral("li@example.cn"));
        QTest::mouseClick(control<QPushButton>(window, "发送邮件按钮"), Qt::LeftButton);
        // Waits up to 20 s for peer.received() to contain a dot, so the send is under way when the
        // window is closed.
        QVERIFY(QTest::qWaitFor([&] { return peer.received().contains("."); }, 20000));

        // No keeps the send going; Yes stops it and says so.
        ScriptedMessages &messages = app->fixture->messages;
        // Clears the requests so the counts below start from this point.
        messages.requests.clear();
        messages.script(MessageAnswer::No);
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(window->isVisible() && window->isSending());
        QCOMPARE(messages.requests.size(), 1);
        QCOMPARE(messages.requests[0].text, QStringLiteral("邮件正在发送，确定要中止吗？"));
        QCOMPARE(messages.requests[0].buttons, MessageButtons::YesNo);
        messages.script(MessageAnswer::Yes);
        window->close();
        // Three requests: the question answered No, the same question answered Yes, then the
        // notice that the send was stopped.
        QCOMPARE(messages.requests.size(), 3);
        QCOMPARE(messages.requests[2].text, QStringLiteral("发送已中止，邮件没有发送。"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window);
    }

    // Escape, the close button and the window manager alike: a mail with
    // anything typed or attached is not dropped unasked; 否, the default,
    // keeps the window open with all of it.
    void closingWithAnUnsentMailAsks_data()
    {
        // way 0 presses Escape, 1 calls close() and 2 closes the native window handle as the
        // window manager would.
        QTest::addColumn<int>("way");
        QTest::addColumn<QString>("typed");  // into this box; empty: a file attached
        QTest::newRow("Escape, a subject") << 0 << "邮件标题编辑框";
        QTest::newRow("close button, a file") << 1 << "";
        QTest::newRow("window manager, a copy address") << 2 << "抄送邮件地址编辑框";
    }
    void closingWithAnUnsentMailAsks()
    {
        QFETCH(int, way);
        QFETCH(QString, typed);
        const auto closeWindow = [this, way] {
            if (way == 0)
                QTest::keyClick(window, Qt::Key_Escape);
            else if (way == 1)
                window->close();
            else
                window->windowHandle()->close();
        };
        ScriptedMessages &messages = app->fixture->messages;
        // Nothing typed: nothing to ask.
        openFromMailTab();
        // An empty window closes and is deleted without any question.
        closeWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window);
        QVERIFY(messages.requests.isEmpty());

        openFromMailTab();
        if (typed.isEmpty())
            attach(first);
        else
            setText(typed.toUtf8().constData(), QStringLiteral("周末聚会"));
        closeWindow();
        // The answer was not scripted Yes, so the default keeps the window. The attached file is
        // still in the SMTP context, or the typed text is still in its box.
        QCOMPARE(messages.texts(), QStringList{"邮件尚未发送，要放弃吗？"});
        QCOMPARE(messages.requests[0].buttons, MessageButtons::YesNo);
        QVERIFY(window && window->isVisible());
        if (typed.isEmpty())
            QCOMPARE(app->context.smtp.attachments(), QStringList{first});
        else
            QCOMPARE(text(typed.toUtf8().constData()), QStringLiteral("周末聚会"));
        // Answered Yes, the second close asks once more and then the window goes.
        messages.script(MessageAnswer::Yes);
        closeWindow();
        QCOMPARE(messages.requests.size(), 2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window);
    }

    void reportsAFileThatCannotBeAttached()
    {
        openFromMailTab();
        // The file dialog's first answer is empty, a cancel, which must show no message and attach
        // nothing. The next answer is a path that does not exist.
        app->fixture->files.answers.enqueue(QString());  // cancelled
        QTest::mouseClick(control<QPushButton>(window, "添加附件按钮"), Qt::LeftButton);
        attach(files.filePath(QStringLiteral("none.txt")));
        // The file dialog request records its mode, caption and filter, joined by bars.
        QCOMPARE(app->fixture->files.requests.first(), QStringLiteral("open|请选择要附加的文件|所有文件 (*)"));
        // Only the failed attach produces a message: the failure text with its caption and a stop
        // icon. The attachment count and list stay empty.
        QCOMPARE(app->fixture->messages.requests.size(), 1);
        const MessageRequest &shown = app->fixture->messages.requests.first();
        QCOMPARE(shown.text, QStringLiteral("添加附件失败！"));
        QCOMPARE(shown.caption, QStringLiteral("失败"));
        QCOMPARE(shown.icon, MessageIcon::Stop);
        QCOMPARE(app->context.attachmentCount, 0);
        QVERIFY(app->context.smtp.attachments().isEmpty());
    }

private:
    bool openedWindow()
    {
        // The send window opens as the active modal widget. It is kept in a QPointer so that it
        // turns null once deleted.
        window = qobject_cast<SendWindow *>(QApplication::activeModalWidget());
        return window && window->isVisible();
    }

    void openFromMailTab()
    {
        app->selectTab(MainWindow::MailTab);
        // Menu item (3, 1) on the mail tab opens a new, empty send window.
        app->clickMenuItem(3, 1);
        QVERIFY(openedWindow());
    }

    // Two messages in the mail store, as a retrieval leaves them: a question
    // with a reply-to address, and a later one with two files of one name.
    void storeMessages()
    {
        // Each message is appended with a size and a unique id, and finish() must succeed for the
        // mail tab to list them.
        MailStoreWriter store(messageFilePath(app->context), attachmentFilePath(app->context));
        QVERIFY(store.open());
        Pop3Message party;
        party.senderName = QStringLiteral("张三");
        party.senderAddress = QStringLiteral("zhang@example.cn");
        party.replyTo = QStringLiteral("back@example.cn");
        party.subject = QStringLiteral("周末聚会");
        party.plainBody = QStringLiteral("周六下午三点\r\n公园门口\r\n");
        party.messageId = QStringLiteral("party@example.cn");
        party.date = QDateTime(QDate(2026, 12, 14), QTime(9, 30), QTimeZone::systemTimeZone());
        QVERIFY(store.append(party, 100, QStringLiteral("uid-party")));
        // A copy of the first message, so it has the same sender and reply-to address; dated one
        // day later, it is listed first.
        Pop3Message files = party;
        files.subject = QStringLiteral("Re: 资料");
        files.plainBody = QStringLiteral("见附件");
        files.messageId = QStringLiteral("files@example.cn");
        files.date = party.date.addDays(1);
        // Two attachments of one name, one text and one of 3000 binary bytes, to check that parts
        // with equal names stay apart.
        for (const QByteArray &bytes : {QByteArray("张三\n李四"), binaryBytes(3000)}) {
            Pop3Attachment attachment;
            attachment.fileName = QStringLiteral("名单.txt");
            attachment.contentType = QStringLiteral("text/plain");
            attachment.data = bytes;
            files.attachments.append(attachment);
        }
        QVERIFY(store.append(files, 200, QStringLiteral("uid-files")));
        QVERIFY(store.finish());
    }

    void chooseRow(int row)
    {
        auto *mailList = app->child<ReportList>("超级列表框");
        // Clicks the centre of the row's rectangle in the viewport, as a user would, so the list's
        // own click handling selects it.
        QTest::mouseClick(mailList->viewport(), Qt::LeftButton, {},
                          mailList->visualItemRect(mailList->topLevelItem(row)).center());
    }

    QString text(const char *name) const { return control<QLineEdit>(window, name)->text(); }

    void setText(const char *name, const QString &value)
    {
        // Combo boxes take the value as edit text; any other name is looked up as a QLineEdit.
        if (auto *box = window->findChild<QComboBox *>(QString::fromUtf8(name)))
            box->setEditText(value);
        else
            control<QLineEdit>(window, name)->setText(value);
    }

    // Points the window at the sink's listener of that name on the loopback address, with the
    // sink's user and password. The sender address is what messagesFrom later matches.
    void fillServer(const QString &listener, const QString &sender)
    {
        setText("组合框15", QStringLiteral("127.0.0.1"));
        setText("组合框5", QString::number(sink.port(listener)));
        setText("用户名输入框", QStringLiteral("user"));
        setText("密码输入框", sink.password());
        setText("发信人邮件地址编辑框", sender);
    }

    void attach(const QString &path)
    {
        // Queues the path as the file dialog's next answer, then presses the add button that asks
        // for it.
        app->fixture->files.answers.enqueue(path);
        QTest::mouseClick(control<QPushButton>(window, "添加附件按钮"), Qt::LeftButton);
    }

    QString waitForResult()
    {
        auto *status = control<QLabel>(window, "状态标签");
        // Polls isSending for up to 30 s. On timeout the status text comes back with a prefix, so
        // the caller's comparison fails and shows where the send stood.
        if (!QTest::qWaitFor([&] { return !window->isSending(); }, 30000))
            return QStringLiteral("still sending after 30 s: ") + status->text();
        return status->text();
    }

    QString sendAndWait()
    {
        QTest::mouseClick(control<QPushButton>(window, "发送邮件按钮"), Qt::LeftButton);
        return waitForResult();
    }

    void checkFiles(const ParsedMessage &parsed)
    {
        // The files arrive in the order attached, each with its name and exact bytes.
        QCOMPARE(parsed.attachments.size(), 2);
        QCOMPARE(parsed.attachments[0].first, QStringLiteral("会议纪要 第1版.txt"));
        QCOMPARE(parsed.attachments[0].second, QStringLiteral("纪要\n.\n完").toUtf8());
        QCOMPARE(parsed.attachments[1].first, QStringLiteral("数据.bin"));
        QCOMPARE(parsed.attachments[1].second, binaryBytes(70000));
    }

    // Kept for the whole run, so the files written by initTestCase stay for every test.
    QTemporaryDir files;
    QString first;
    QString second;
    // One sink for the whole run, connected in initTestCase.
    SmtpSink sink;
    std::unique_ptr<ContactWindow> app;
    QPointer<SendWindow> window;
};

// QTEST_MAIN provides the QApplication that the windows and modal widgets need.
QTEST_MAIN(SendWindowTest)
#include "send_window_test.moc"
