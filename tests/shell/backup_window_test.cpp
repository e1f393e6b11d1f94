#include "support/contact_window.h"
#include "support/controls.h"
#include "support/file_contents.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

using namespace qm;
using namespace qm::test;

class BackupWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<ContactWindow>(QList<Contact>{contactNamed(QStringLiteral("张三"))});
        QVERIFY(app->isOpen());
        QVERIFY(writeFile(programPath("data/sub/notes.txt"), "notes"));
        QVERIFY(writeFile(programPath("data/.cache/skipped.txt"), "not backed up"));
        QVERIFY(writeFile(programPath("data1/xsi.edb"), "strokes"));
        QVERIFY(QDir().mkpath(programPath("data/empty")));
    }

    void cleanup() { app.reset(); }

    void windowClosesEveryRecordFile()
    {
        QVERIFY(!app->context.database.currentPath().isEmpty());
        QWidget *window = openWindow();
        QCOMPARE(window->windowTitle(), QStringLiteral("数据备份和恢复"));
        QCOMPARE(window->size(), QSize(193, 119));
        QCOMPARE(control<QPushButton>(window, "按钮1")->text(), QStringLiteral("备 份"));
        QCOMPARE(control<QPushButton>(window, "按钮2")->text(), QStringLiteral("恢 复"));
        QVERIFY(app->context.database.currentPath().isEmpty());
        window->close();
    }

    void restorePutsBackWhatWasBackedUp()
    {
        QWidget *window = openWindow();
        addDiaryEntries(1);
        press(window, "按钮1");
        QCOMPARE(app->fixture->messages.texts(), QStringList{QStringLiteral("备份成功")});
        QVERIFY(QFileInfo(programPath("backup")).isFile());
        QVERIFY(QFileInfo(programPath("backup1")).isFile());

        // Changes after the backup: some undone by the restore, some not.
        QVERIFY(writeFile(programPath("data/sub/notes.txt"), "changed"));
        QVERIFY(QFile::remove(programPath("data1/xsi.edb")));
        QVERIFY(writeFile(programPath("data/later.txt"), "added later"));
        QVERIFY(writeFile(programPath("data/.cache/skipped.txt"), "changed, not restored"));
        QVERIFY(QDir(programPath("data/empty")).removeRecursively());
        addDiaryEntries(2);
        QVERIFY(QFile::setPermissions(programPath("data/riji.edb"), QFileDevice::ReadOwner));
        QCOMPARE(diaryCount(), 3);

        press(window, "按钮2");
        QCOMPARE(app->fixture->messages.texts().last(), QStringLiteral("恢复成功"));
        QCOMPARE(readFile(programPath("data/sub/notes.txt")), QByteArray("notes"));
        QCOMPARE(readFile(programPath("data1/xsi.edb")), QByteArray("strokes"));
        QCOMPARE(readFile(programPath("data/later.txt")), QByteArray("added later"));
        QCOMPARE(readFile(programPath("data/.cache/skipped.txt")), QByteArray("changed, not restored"));
        QVERIFY(!QFileInfo::exists(programPath("data/empty")));
        // Read back through the record database: no records of its cache.
        QCOMPARE(diaryCount(), 1);
        QCOMPARE(scratchFiles(), QStringList());
    }

    void secondBackupReplacesTheFirst()
    {
        QWidget *window = openWindow();
        press(window, "按钮1");
        QVERIFY(writeFile(programPath("data/sub/notes.txt"), "second"));
        QVERIFY(writeFile(programPath("data1/xsi.edb"), "second strokes"));
        press(window, "按钮1");
        QVERIFY(writeFile(programPath("data/sub/notes.txt"), "third"));
        QVERIFY(writeFile(programPath("data1/xsi.edb"), "third strokes"));
        press(window, "按钮2");
        QCOMPARE(app->fixture->messages.texts(),
                 (QStringList{QStringLiteral("备份成功"), QStringLiteral("备份成功"), QStringLiteral("恢复成功")}));
        QCOMPARE(readFile(programPath("data/sub/notes.txt")), QByteArray("second"));
        QCOMPARE(readFile(programPath("data1/xsi.edb")), QByteArray("second strokes"));
        QCOMPARE(scratchFiles(), QStringList());
    }

    void missingArchiveIsNamed()
    {
        press(openWindow(), "按钮2");
        QCOMPARE(app->fixture->messages.texts(),
                 QStringList{QStringLiteral("找不到备份文件%1，请先备份。").arg(QDir::toNativeSeparators(programPath("backup")))});
    }

    // A damaged archive, the data archive or the content one, stops the
    // restore before any file of either is written.
    void damagedArchiveWritesNothing_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<bool>("truncate");
        QTest::newRow("data archive cut short") << "backup" << true;
        QTest::newRow("content archive with a flipped bit") << "backup1" << false;
    }

    void damagedArchiveWritesNothing()
    {
        QFETCH(QString, archive);
        QFETCH(bool, truncate);
        QWidget *window = openWindow();
        press(window, "按钮1");
        QByteArray bytes = readFile(programPath(archive));
        if (truncate)
            bytes.chop(1);
        else
            bytes[bytes.size() - 4] = char(bytes[bytes.size() - 4] ^ 0x01);
        QVERIFY(writeFile(programPath(archive), bytes));
        QVERIFY(writeFile(programPath("data/sub/notes.txt"), "changed"));
        QVERIFY(writeFile(programPath("data1/xsi.edb"), "changed"));

        press(window, "按钮2");
        QCOMPARE(app->fixture->messages.texts().last(),
                 QStringLiteral("备份文件%1已损坏，无法恢复。").arg(QDir::toNativeSeparators(programPath(archive))));
        QCOMPARE(readFile(programPath("data/sub/notes.txt")), QByteArray("changed"));
        QCOMPARE(readFile(programPath("data1/xsi.edb")), QByteArray("changed"));
    }

    void failedBackupSaysWhy()
    {
        QVERIFY(QDir().mkpath(programPath("backup1/in the way")));
        press(openWindow(), "按钮1");
        QCOMPARE(app->fixture->messages.texts(),
                 QStringList{QStringLiteral("写出文件%1失败！").arg(QDir::toNativeSeparators(programPath("backup1")))});
    }

    // While a backup runs, window events flow but a second press and
    // closing the window are refused.
    void secondPressWhileRunningIsRefused()
    {
        QByteArray big(24 << 20, Qt::Uninitialized);
        QRandomGenerator(3).fillRange(reinterpret_cast<quint32 *>(big.data()), big.size() / 4);
        QVERIFY(writeFile(programPath("data/photos.bin"), big));
        QPointer<QWidget> window = openWindow();
        bool sawRun = false;
        QTimer::singleShot(0, window, [&] {
            sawRun = true;
            QVERIFY(control<QProgressBar>(window, "进度条")->isVisible());
            QVERIFY(!control<QPushButton>(window, "按钮1")->isEnabled());
            QVERIFY(!control<QPushButton>(window, "按钮2")->isEnabled());
            press(window, "按钮1");
            press(window, "按钮2");
            window->close();
        });
        press(window, "按钮1");
        QVERIFY(sawRun);
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QVERIFY(control<QPushButton>(window, "按钮1")->isEnabled());
        QVERIFY(control<QProgressBar>(window, "进度条")->isHidden());
        QCOMPARE(app->fixture->messages.texts(), QStringList{QStringLiteral("备份成功")});
        window->close();
    }

private:
    QString programPath(const QString &name) const { return app->context.programDir + QLatin1Char('/') + name; }

    QWidget *openWindow()
    {
        app->clickMenuItem(6, 0);
        QWidget *window = QApplication::activeModalWidget();
        if (!window || window->objectName() != QStringLiteral("数据备份和恢复"))
            qFatal("the backup window did not open");
        return window;
    }

    static void press(QWidget *window, const char *button)
    {
        QTest::mouseClick(control<QPushButton>(window, button), Qt::LeftButton);
    }

    void addDiaryEntries(int count)
    {
        RecordDatabase &database = app->context.database;
        const QString diary = app->context.dataPath(QStringLiteral("riji"));
        QVERIFY(database.open(diary, QString()));
        database.makeCurrent(diary);
        for (int entry = 0; entry < count; ++entry)
            QVERIFY(database.addRecord({QStringLiteral("标题"), QStringLiteral("内容"), QStringLiteral("2026年3月5日")}));
        database.closeAll();
    }

    int diaryCount()
    {
        RecordDatabase &database = app->context.database;
        const QString diary = app->context.dataPath(QStringLiteral("riji"));
        if (!database.open(diary, QString()))
            return -1;
        database.makeCurrent(diary);
        const int count = database.recordCount();
        database.closeAll();
        return count;
    }

    // Files a run left beside the archives or the restored files.
    QStringList scratchFiles() const
    {
        QStringList found;
        for (const QString &folder : {QStringLiteral("."), QStringLiteral("data"), QStringLiteral("data/sub"), QStringLiteral("data1")})
            found += QDir(programPath(folder)).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
        return found;
    }

    std::unique_ptr<ContactWindow> app;
};

QTEST_MAIN(BackupWindowTest)
#include "backup_window_test.moc"
