/*
 * Tests moving contacts into and out of the contact file in three ways: `importContacts` called
 * directly with a prepared `ReadContacts` batch, the side menu's import and export items answered
 * through the fixture's scripted file dialogs, and the command-line tool started with `QProcess`
 * and given the password on standard input. Every test starts from a new `ShellFixture` whose
 * contact file, at the path kept in `friends`, holds `fullContact()` alone. `cleanup` removes any
 * window the test opened and flushes deferred deletes before the fixture goes, so no widget
 * outlives the context it uses. Results are checked by reading the stored contacts back with
 * `storedContacts`.
 */
#include "app/main_window.h"
#include "contacts/contact_csv.h"
#include "contacts/contact_transfer.h"
#include "contacts/vcard.h"
#include "platform/files/durable_file.h"
#include "platform/widgets/select_menu.h"
#include "support/contact_files.h"
#include "support/controls.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace qm;
using namespace qm::test;

namespace {

// Starts from `contactNamed` and overrides phone and email, so a test can build a contact that
// matches an existing one on some fields only.
Contact withPhoneAndMail(const QString &name, const QString &phone, const QString &email)
{
    Contact contact = contactNamed(name);
    contact.phone = phone;
    contact.email = email;
    return contact;
}

// Yields an empty array when the file can't be opened, so a missing export file fails the
// comparison that follows instead of stopping the test here.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class ContactTransferTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        fixture = std::make_unique<ShellFixture>();
        // Rewriting the contact file before each test gives every test the same single known
        // record, so counts such as "added 2" have a fixed starting point.
        QVERIFY(prepareContactFiles(*fixture, {fullContact()}));
        friends = fixture->context.dataPath(QStringLiteral("friend"));
    }
    void cleanup()
    {
        // Deleting through the `QPointer` does nothing when no window was opened; posted deferred
        // deletes are then flushed while the fixture and its context still exist.
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fixture.reset();
    }

    void importAddsTheNewAndSkipsThosePresent()
    {
        // The test expects `samePhone` to be skipped while `otherZhang`, with the same name but
        // another phone and email, is added, so a shared name alone does not make a contact
        // "already present".
        const Contact samePhone = withPhoneAndMail(QStringLiteral("张三"), QStringLiteral("010-62345678"), QString());
        const Contact otherZhang = withPhoneAndMail(QStringLiteral("张三"), QStringLiteral("139"), QStringLiteral("z@x.cn"));
        const Contact newcomer = contactNamed(QStringLiteral("新人"));
        ReadContacts read;
        // `newcomer` appears twice: the first copy is added and the second skipped, so duplicates
        // inside one batch are caught too. Worked count: 4 read, 2 added (`otherZhang`, first
        // `newcomer`), 2 skipped (`samePhone`, second `newcomer`).
        read.contacts = {samePhone, otherZhang, newcomer, newcomer};
        // Problems are not counted as skipped contacts; the summary text reports their number and
        // then lists each one on its own line.
        read.problems = {QStringLiteral("第 9 张名片第 40 行：像片无法读出，未导入")};
        const ImportSummary summary = importContacts(fixture->context.database, friends, QString(), read);
        QVERIFY(!summary.failed);
        QCOMPARE(summary.added, 2);
        QCOMPARE(summary.skipped, 2);
        QCOMPARE(summary.text(), QStringLiteral("导入完成：添加 2 位联系人，跳过 2 位已有的联系人，1 处内容无法读出。\n"
                                                "第 9 张名片第 40 行：像片无法读出，未导入"));
        fixture->context.database.closeAll();
        // The stored order is the existing contact first, then the added ones in the order they
        // were read.
        QCOMPARE(storedContacts(fixture->context.database, friends), (QList<Contact>{fullContact(), otherZhang, newcomer}));
    }

    void aFailureMidwayAddsNothing()
    {
        ReadContacts read;
        for (const char *name : {"甲", "乙", "丙"})
            read.contacts.append(contactNamed(QString::fromUtf8(name)));
        int calls = 0;
        // Used as the record-adding step: the first two calls go through to `addRecord`, the third
        // returns false without writing, so the import fails after two records were already added.
        const auto failOnThird = [&calls](RecordDatabase &database, const QVariantList &values) {
            return ++calls < 3 && database.addRecord(values);
        };
        const ImportSummary summary = importContacts(fixture->context.database, friends, QString(), read, failOnThird);
        QVERIFY(summary.failed);
        // Zero added although two writes succeeded: a failure partway through must leave none of
        // the batch behind.
        QCOMPARE(summary.added, 0);
        QCOMPARE(summary.text(), QStringLiteral("导入失败：联系人文件无法写入，没有加入任何联系人。"));
        RecordDatabase fresh;  // what another program run finds on the disk
        QCOMPARE(storedContacts(fresh, friends), QList<Contact>{fullContact()});
        // The fixture's own open database must agree with what a fresh one reads from disk.
        QCOMPARE(storedContacts(fixture->context.database, friends), QList<Contact>{fullContact()});
    }

    void theSideMenuImportsAFileAndShowsTheContactFile()
    {
        const QString file = fixture->program.dir() + QStringLiteral("/手机.vcf");
        const QByteArray ours = writeVCards({fullContact(), contactNamed(QStringLiteral("李四"))});
        // Appends a third card whose third line has no colon, after the two cards written by
        // `writeVCards`.
        QVERIFY(writeWholeFile(file, ours + "BEGIN:VCARD\r\nFN:王五\r\nbroken\r\nEND:VCARD\r\n"));
        const qsizetype brokenLine = ours.count('\n') + 3;
        openWindow();
        // The queued path is what the next file-dialog request returns.
        fixture->files.answers.enqueue(file);
        clickMenu(0, 4);
        QCOMPARE(fixture->files.requests,
                 QStringList{QStringLiteral("open|导入联系人|联系人文件 (*.vcf *.csv);;vCard 文件 (*.vcf);;CSV 文件 (*.csv)")});
        // Worked count: `fullContact` is skipped, 李四 and 王五 are added (王五 despite its unreadable
        // line), giving "added 2, skipped 1, 1 problem".
        QCOMPARE(fixture->messages.texts(),
                 QStringList{QStringLiteral("导入完成：添加 2 位联系人，跳过 1 位已有的联系人，1 处内容无法读出。\n"
                                            "第 3 张名片（王五）第 %1 行：不是“名称:值”的格式，已跳过")
                                 .arg(brokenLine)});
        // After importing, the count, the current file and the name label must all reflect the
        // contact file again.
        QCOMPARE(fixture->context.contactCount, 3);
        QCOMPARE(fixture->context.database.currentPath(), friends);
        QCOMPARE(control<QLabel>(window, "姓名标签")->text(), QStringLiteral("张三"));
        QCOMPARE(storedContacts(fixture->context.database, friends).size(), 3);
    }

    void theSideMenuExportsTheContactsShownOrTheOneShown()
    {
        // Replaces the single-contact file with two contacts, so the "export all" item has more
        // than the one contact shown to write.
        QVERIFY(prepareContactFiles(*fixture, {fullContact(), contactNamed(QStringLiteral("李四"))}));
        openWindow();
        const QString csv = fixture->program.dir() + QStringLiteral("/全部.csv");
        fixture->files.answers.enqueue(csv);
        // Item 5 exports all contacts; the chosen name already ends in `.csv`, so it is used as
        // given.
        clickMenu(0, 5);
        Contact withoutPhoto = fullContact();
        // The CSV round trip drops the photo, so the expected copy has its photo cleared; the
        // vCard export below keeps it.
        withoutPhoto.photo.clear();
        QCOMPARE(readContactCsv(fileBytes(csv)).contacts, (QList<Contact>{withoutPhoto, contactNamed(QStringLiteral("李四"))}));

        // This name has no extension; the export adds `.vcf`, which is the file read back below.
        const QString named = fixture->program.dir() + QStringLiteral("/一位");
        fixture->files.answers.enqueue(named);
        clickMenu(0, 6);
        QCOMPARE(readVCards(fileBytes(named + QStringLiteral(".vcf"))).contacts, QList<Contact>{fullContact()});
        // The save request suggests the shown contact's name with `.vcf`.
        QCOMPARE(fixture->files.requests.last(),
                 QStringLiteral("save|导出联系人|张三.vcf|联系人文件 (*.vcf *.csv);;vCard 文件 (*.vcf);;CSV 文件 (*.csv)"));
        QCOMPARE(fixture->messages.texts(),
                 (QStringList{QStringLiteral("已导出 2 位联系人到“%1”。").arg(csv),
                              QStringLiteral("已导出 1 位联系人到“%1.vcf”。").arg(named)}));
    }

    void theCommandLineToolMovesContactsWithThePasswordOnStandardInput()
    {
        QTemporaryDir folder;
        const QString contacts = folder.filePath(QStringLiteral("friend"));
        // Creates a separate contact file guarded by a password, so the tool does not touch the
        // fixture's file.
        QVERIFY(RecordDatabase::create(contacts, QStringLiteral("密码123"), contactFields()));
        const QString vcf = folder.filePath(QStringLiteral("in.vcf"));
        QVERIFY(writeWholeFile(vcf, writeVCards({fullContact(), contactNamed(QStringLiteral("李四"))})));

        // A wrong password gives exit code 1 and a message on standard error.
        QCOMPARE(runTool({"import", folder.path(), vcf}, "不对\n").exitCode, 1);
        QVERIFY(lastErrors.startsWith(QStringLiteral("登录失败")));

        ToolRun run = runTool({"import", folder.path(), vcf}, "密码123\n");
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.output, QStringLiteral("导入完成：添加 2 位联系人，跳过 0 位已有的联系人。\n"));
        // Running the same import again adds nothing and reports both contacts as already present.
        QCOMPARE(runTool({"import", folder.path(), vcf}, "密码123\n").output,
                 QStringLiteral("导入完成：添加 0 位联系人，跳过 2 位已有的联系人。\n"));

        const QString csv = folder.filePath(QStringLiteral("out.csv"));
        // The password is sent without a trailing newline; the tool must still accept it at end of
        // input.
        run = runTool({"export", folder.path(), csv}, "密码123");
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.output, QStringLiteral("导出完成：2 位联系人写入 %1\n").arg(csv));
        QCOMPARE(readContactCsv(fileBytes(csv)).contacts.size(), 2);

        const QString broken = folder.filePath(QStringLiteral("broken.vcf"));
        QVERIFY(writeWholeFile(broken, "BEGIN:VCARD\nFN:王五\nno colon\nEND:VCARD\n"));
        // Exit code 2 covers both a file with an unreadable line and a file name with the wrong
        // extension.
        QCOMPARE(runTool({"import", folder.path(), broken}, "密码123\n").exitCode, 2);
        // A name without .vcf or .csv is a wrong call.
        QCOMPARE(runTool({"import", folder.path(), folder.filePath(QStringLiteral("x.txt"))}, "密码123\n").exitCode, 2);
    }

private:
    struct ToolRun {
        // Stays -1 when the tool did not finish in time, since `runTool` then returns a default
        // `ToolRun`.
        int exitCode = -1;
        QString output;
    };
    // Closing the write channel lets the tool see end of input after the password. On a 30-second
    // timeout, `lastErrors` keeps its old value and an empty run is returned.
    ToolRun runTool(const QList<QString> &arguments, const char *input)
    {
        QProcess tool;
        tool.start(QStringLiteral(QM_CONTACTS_TOOL), arguments);
        tool.write(input);
        tool.closeWriteChannel();
        if (!tool.waitForFinished(30000))
            return {};
        lastErrors = QString::fromUtf8(tool.readAllStandardError());
        return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput())};
    }
    void openWindow()
    {
        // A failed `QVERIFY` here returns only from this helper, so the calling test goes on with
        // a null window.
        window = MainWindow::open(fixture->context);
        QVERIFY(window);
    }
    void clickMenu(int group, int item)
    {
        // Clicks the item button at `(group, item)` of the side menu named "选择菜单" in the open
        // window.
        QTest::mouseClick(control<SelectMenu>(window, "选择菜单")->itemButton(group, item), Qt::LeftButton);
    }

    std::unique_ptr<ShellFixture> fixture;
    QPointer<MainWindow> window;
    // Path of the fixture's contact file, the one all side-menu tests read back.
    QString friends;
    // Standard error of the last run that finished within the timeout.
    QString lastErrors;
};

QTEST_MAIN(ContactTransferTest)
#include "contact_transfer_test.moc"
