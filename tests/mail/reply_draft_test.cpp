/*
 * Tests the pure functions that build reply and forward drafts. One data-driven test checks that
 * replySubject and forwardSubject add their prefix only when the subject lacks a recognised one.
 * The other builds an OriginalMessage and checks the recipient, quoted body and thread fields that
 * replyDraft and forwardDraft derive from it.
 */
#include "mail/reply_draft.h"

#include <QTest>
#include <QTimeZone>

using namespace qm;

class ReplyDraftTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives a subject and the reply and forward subjects expected for it. A reply prefix
    // already there, in any case, after a blank or with the wide colon, stays as it is for a
    // reply. A forward prefix such as Fwd:, fw: or 转发: stays as it is for a forward. Review: shows
    // that a word only beginning like Re still gets Re: added. The forward row for " RE:聚会" keeps
    // the leading blank, hence two spaces after Fw:.
    void prefixGoesOnOnce_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("forward");
        QTest::newRow("plain") << "周末聚会" << "Re: 周末聚会" << "Fw: 周末聚会";
        QTest::newRow("empty") << "" << "Re: " << "Fw: ";
        QTest::newRow("Re:") << "Re: 聚会" << "Re: 聚会" << "Fw: Re: 聚会";
        QTest::newRow("RE: in capitals, blank before") << " RE:聚会" << " RE:聚会" << "Fw:  RE:聚会";
        QTest::newRow("回复 with a wide colon") << "回复：聚会" << "回复：聚会" << "Fw: 回复：聚会";
        QTest::newRow("Fwd:") << "Fwd: 资料" << "Re: Fwd: 资料" << "Fwd: 资料";
        QTest::newRow("fw:") << "fw: 资料" << "Re: fw: 资料" << "fw: 资料";
        QTest::newRow("转发:") << "转发: 资料" << "Re: 转发: 资料" << "转发: 资料";
        QTest::newRow("a word that begins alike") << "Review: 计划" << "Re: Review: 计划" << "Fw: Review: 计划";
    }

    void prefixGoesOnOnce()
    {
        QFETCH(QString, subject);
        QFETCH(QString, reply);
        QFETCH(QString, forward);
        QCOMPARE(replySubject(subject), reply);
        QCOMPARE(forwardSubject(subject), forward);
    }

    void replyGoesToTheReplyAddressElseTheSender()
    {
        // The third field, the reply-to address, is empty, so the reply goes to the sender. The
        // CRLF body "你好\r\n\r\n再见\r\n" is quoted line by line as "> 你好\n> \n> 再见\n". The blank
        // line becomes "> " with its trailing space. An attribution line of date, name and address
        // comes first.
        OriginalMessage original{QStringLiteral("张三"), QStringLiteral("a@b.cn"), QString(), QStringLiteral("问候"),
                                 QStringLiteral("你好\r\n\r\n再见\r\n"), QStringLiteral("id1@b.cn"),
                                 QDateTime(QDate(2026, 12, 14), QTime(9, 30), QTimeZone::systemTimeZone())};
        MailDraft draft = replyDraft(original);
        QCOMPARE(draft.to, QStringLiteral("a@b.cn"));
        QCOMPARE(draft.body, QStringLiteral("\n在 2026年12月14日 09:30，张三 <a@b.cn> 写道：\n> 你好\n> \n> 再见\n"));
        QCOMPARE(draft.thread.inReplyTo, QStringLiteral("id1@b.cn"));
        QCOMPARE(draft.thread.references, QStringList{"id1@b.cn"});

        // With a reply-to address and no name, date or message id, the reply goes to the reply-to
        // address. The attribution shows only the sender address, and no thread header is filled.
        original.replyTo = QStringLiteral("back@b.cn");
        original.senderName.clear();
        original.date = QDateTime();
        original.messageId.clear();
        draft = replyDraft(original);
        QCOMPARE(draft.to, QStringLiteral("back@b.cn"));
        QVERIFY(draft.body.startsWith(QStringLiteral("\n在 a@b.cn 写道：\n> 你好")));
        QVERIFY(draft.thread.inReplyTo.isEmpty() && draft.thread.references.isEmpty());

        // A forward has no recipient and no threading, whatever the original carried.
        draft = forwardDraft(original);
        QVERIFY(draft.to.isEmpty());
        QVERIFY(draft.thread.inReplyTo.isEmpty());
        QCOMPARE(draft.subject, QStringLiteral("Fw: 问候"));
    }
};

QTEST_GUILESS_MAIN(ReplyDraftTest)
#include "reply_draft_test.moc"
