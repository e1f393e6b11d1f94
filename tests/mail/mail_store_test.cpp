/*
 * Tests which POP3 messages are picked for fetching, and that the mail store is never left with
 * half a message after its writer is killed. The same executable serves as the writer. Started
 * with --retrievals and a folder, main runs runRetrievals, which appends, commits and deletes
 * until it is killed. The kill test starts that writer, kills it at a random moment, repairs the
 * store with makeMailStoreWhole, and checks every message's attachment count against the
 * attachment records that name it as owner.
 */
#include "app/user_files.h"
#include "mail/mail_store.h"
#include "mail/pop3_retrieval.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>

using namespace qm;

namespace {

// The message store and the attachment store sit side by side in the same folder.
QString messagePath(const QString &folder) { return folder + QStringLiteral("/邮件信息"); }
QString attachmentPath(const QString &folder) { return folder + QStringLiteral("/附件信息"); }

// Helper process for the kill test: retrieval after retrieval appended to
// the store, each of twenty messages with one to three attachments, a
// commit after every message, then the local deletion of the round before,
// until killed.
int runRetrievals(const QString &folder)
{
    // Identifiers of this process's own, as a server's never repeat.
    const QString process = QString::number(QCoreApplication::applicationPid());
    // The loop has no exit on success; it ends only when a step fails, with a distinct return code
    // from 2 to 5, or when the process is killed.
    for (int round = 1;; ++round) {
        MailStoreWriter store(messagePath(folder), attachmentPath(folder));
        if (!store.open())
            return 2;
        for (int number = 1; number <= 20; ++number) {
            Pop3Message message;
            message.subject = QStringLiteral("第%1轮第%2封").arg(round).arg(number);
            // A message has (round + number) % 3 + 1 attachments: round 1, message 1 gives 2 % 3 +
            // 1 = 3, each 4000 bytes of one letter.
            for (int index = 0; index <= (round + number) % 3; ++index) {
                Pop3Attachment attachment;
                attachment.fileName = QStringLiteral("附件%1.bin").arg(index);
                attachment.data = QByteArray(4000, char('a' + index));
                message.attachments.append(attachment);
            }
            // Each message is committed on its own, so a kill can only fall between commits or
            // inside one.
            if (!store.append(message, 100, QStringLiteral("p%1-r%2-m%3").arg(process).arg(round).arg(number)) || !store.commit())
                return 3;
        }
        if (!store.finish())
            return 4;
        // The first round asks to delete round 0's identifiers, which were never stored.
        QSet<QString> previous;
        for (int number = 1; number <= 20; ++number)
            previous.insert(QStringLiteral("p%1-r%2-m%3").arg(process).arg(round - 1).arg(number));
        if (!removeStoredMessages(messagePath(folder), attachmentPath(folder), previous))
            return 5;
        // Flushed at once so that a finished round is written out before a kill can come.
        fputs("round\n", stdout);
        fflush(stdout);
    }
}

}  // namespace

class MailStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onlyMessagesTheStoreLacksAreFetched_data()
    {
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QList<int>>("fetched");
        // Positions in the listing start at 1.
        QTest::newRow("empty store") << QStringList{"a", "b"} << QStringList{} << QList<int>{1, 2};
        QTest::newRow("new ones between stored") << QStringList{"a", "x", "b", "y"} << QStringList{"a", "b"}
                                                 << QList<int>{2, 4};
        // Stored identifiers missing from the listing, such as "gone", are ignored.
        QTest::newRow("all stored") << QStringList{"a", "b"} << QStringList{"b", "a", "gone"} << QList<int>{};
        // A repeated identifier is fetched only at its first position.
        QTest::newRow("an identifier listed twice, once") << QStringList{"a", "a"} << QStringList{} << QList<int>{1};
        // Messages without identifiers are all fetched, whatever the store holds.
        QTest::newRow("no identifiers: every message") << QStringList{"", ""} << QStringList{""} << QList<int>{1, 2};
    }

    void onlyMessagesTheStoreLacksAreFetched()
    {
        QFETCH(QStringList, listed);
        QFETCH(QStringList, stored);
        QFETCH(QList<int>, fetched);
        QCOMPARE(messagesToFetch(listed, QSet<QString>(stored.cbegin(), stored.cend())), fetched);
    }

    void aKilledRetrievalOrDeletionNeverLeavesHalfAMessage()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QVERIFY(createMissingUserFiles(folder.path(), QString(), nullptr));
        // Twelve writers run one after another on the same folder, each with its own process id
        // and so its own identifiers, and each repair must cope with what the earlier kills left.
        for (int kill = 0; kill < 12; ++kill) {
            QProcess writer;
            writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--retrievals"), folder.path()});
            QVERIFY(writer.waitForStarted());
            // The wait is between 50 and 599 milliseconds, and the writer must still be running
            // when it ends, so a writer that exited early fails here.
            QTest::qWait(int(QRandomGenerator::global()->bounded(50, 600)));
            QCOMPARE(writer.state(), QProcess::Running);
            writer.kill();  // SIGKILL, at any moment of a retrieval
            QVERIFY(writer.waitForFinished());

            // The repair must leave no .unfinished file behind before the stores are opened.
            makeMailStoreWhole(messagePath(folder.path()), attachmentPath(folder.path()));
            QVERIFY(!QFile::exists(messagePath(folder.path()) + QStringLiteral(".unfinished")));
            RecordDatabase store;
            QVERIFY(store.open(messagePath(folder.path()), QString()));
            QVERIFY(store.open(attachmentPath(folder.path()), QString()));
            QHash<QString, qint64> owned;
            store.makeCurrent(attachmentPath(folder.path()));
            for (store.goFirst(); !store.afterLast(); store.skip(1))
                ++owned[store.field(OwnerIdField).toString()];
            QSet<QString> messages;
            store.makeCurrent(messagePath(folder.path()));
            for (store.goFirst(); !store.afterLast(); store.skip(1)) {
                const QString id = store.field(UniqueIdField).toString();
                messages.insert(id);
                // Each message's stored attachment count must match the attachment records that
                // name it as owner.
                QCOMPARE(owned.value(id), store.field(AttachmentCountField).toLongLong());
            }
            // No attachment may be left whose owner message is gone.
            for (auto owner = owned.cbegin(); owner != owned.cend(); ++owner)
                QVERIFY2(messages.contains(owner.key()), qPrintable(owner.key()));
        }
    }
};

int main(int argc, char *argv[])
{
    // The helper path runs before any QCoreApplication is built and returns its own code, never
    // reaching the tests.
    if (argc == 3 && std::strcmp(argv[1], "--retrievals") == 0)
        return runRetrievals(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    MailStoreTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "mail_store_test.moc"
