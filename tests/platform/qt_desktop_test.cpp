/*
 * Tests the desktop services in the Chinese setting made by useChineseDesktop: locale and password
 * echo, the rare-character font fallback, message boxes from QtMessageService, and the start
 * folder and extension handling of QtFileDialogService. show, saveFile and openFile block in their
 * own event loop until the dialog closes. A 10 ms QTimer therefore polls for the active modal
 * widget and answers it from inside that loop. initTestCase points HOME at a temporary folder, so
 * the documents folder the dialogs use is one the tests create and remove.
 */
#include "platform/qt_services.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace qm;

class QtDesktopTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        useChineseDesktop();
        // A home of our own, whose documents folder the dialogs open in.
        QVERIFY(home.isValid());
        // The dialogs find the documents folder from HOME; clearing XDG_CONFIG_HOME makes the
        // user's folder settings be looked up under the new HOME too.
        qputenv("HOME", QFile::encodeName(home.path()));
        qunsetenv("XDG_CONFIG_HOME");
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Documents")));
    }

    // Whatever the system's locale and style: Chinese dates, "*" echoes.
    void chineseDesktop()
    {
        QCOMPARE(QLocale().name(), QStringLiteral("zh_CN"));
        QVERIFY(QLocale().toString(QDate(2026, 12, 13), QLocale::LongFormat).startsWith(QStringLiteral("2026年12月13日")));
        QLineEdit password;
        password.setEchoMode(QLineEdit::Password);
        QTest::keyClicks(&password, QStringLiteral("abc"));
        QCOMPARE(password.text(), QStringLiteral("abc"));
        // Each typed character echoes as one asterisk.
        QCOMPARE(password.displayText(), QStringLiteral("***"));
        // A second setup must still echo one asterisk per character.
        useChineseDesktop();  // a second call keeps the one style
        QLineEdit again;
        again.setEchoMode(QLineEdit::Password);
        QTest::keyClicks(&again, QStringLiteral("xy"));
        QCOMPARE(again.displayText(), QStringLiteral("**"));
    }

    // A name with a character of the extension planes shows that character,
    // drawn by the rare-character font where the program's font lacks it.
    void rareCharactersShowInTheProgramsFont()
    {
        QVERIFY2(QFontDatabase::hasFamily(rareCharacterFontFamily()),
                 "the rare-character font is not installed (Debian package fonts-babelstone-han)");
        QVERIFY(QApplication::font().families().contains(rareCharacterFontFamily()));
        // 𠮷 (U+20BB7) lies outside the basic plane, so the layout must fall back from the
        // program's font to one that has it.
        QTextLayout layout(QStringLiteral("𠮷野"), QApplication::font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        bool rareDrawn = false;
        for (const QGlyphRun &run : layout.glyphRuns()) {
            // Glyph index 0 is a font's missing-glyph box; any run holding it fails, naming the
            // font in the message.
            QVERIFY2(!run.glyphIndexes().contains(0), qPrintable(run.rawFont().familyName()));
            // At least one run must come from a font that covers the rare character.
            rareDrawn = rareDrawn || run.rawFont().supportsCharacter(0x20BB7u);
        }
        QVERIFY(rareDrawn);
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
        // On each tick, once a visible message box is the modal widget, this records its caption
        // and width and clicks OK, which ends show's loop.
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
        // An empty caption is replaced by defaultMessageCaption.
        QCOMPARE(shownCaption, caption.isEmpty() ? defaultMessageCaption() : caption);
        const int captionWidth = QFontMetrics(QApplication::font()).horizontalAdvance(shownCaption);
        // The box must be at least 280 wide and at least 100 wider than the caption's text, so the
        // title bar can show the caption whole.
        QVERIFY2(width >= 280 && width >= captionWidth + 100, qPrintable(QString::number(width)));
    }

    // Save dialogs open among the user's documents, then in the last folder
    // used, and give a name typed bare the filter's extension.
    void saveDialogsStartInDocumentsAndAddTheExtension()
    {
        QtFileDialogService dialogs;
        QTemporaryDir chosenFolder;
        QStringList openedIn;
        QString typed;
        QTimer poll;
        answerFileDialogs(poll, [&](QFileDialog *dialog, QLineEdit *name) {
            openedIn.append(dialog->directory().absolutePath());
            name->setText(typed);
            QTest::keyClick(name, Qt::Key_Return);
        });
        // A full path typed in the name box chooses the folder; the bare name gets .txt from the
        // filter.
        typed = chosenFolder.filePath(QStringLiteral("报告"));
        QCOMPARE(dialogs.saveFile(nullptr, QStringLiteral("保存"), QString(), QStringLiteral("文本文件 (*.txt)")),
                 chosenFolder.filePath(QStringLiteral("报告.txt")));
        // A name with its own extension keeps it, and a bare name is saved in the folder used
        // last.
        typed = QStringLiteral("照片.jpg");
        QCOMPARE(dialogs.saveFile(nullptr, QStringLiteral("保存"), QString(), QStringLiteral("文本文件 (*.txt)")),
                 chosenFolder.filePath(QStringLiteral("照片.jpg")));
        // The "*" filter adds no extension.
        typed = QStringLiteral("附件");
        QCOMPARE(dialogs.saveFile(nullptr, QStringLiteral("保存"), QString(), QStringLiteral("所有文件 (*)")),
                 chosenFolder.filePath(QStringLiteral("附件")));
        // The first dialog opens in Documents, and the later ones in the folder used last.
        QCOMPARE(openedIn, (QStringList{QDir(home.path()).filePath(QStringLiteral("Documents")),
                                        QDir(chosenFolder.path()).absolutePath(), QDir(chosenFolder.path()).absolutePath()}));
    }

    // Without a documents folder, or when the last folder used is gone, a
    // dialog opens in the next that exists, with an empty name box.
    void dialogsStartInAFolderThatExists()
    {
        QtFileDialogService dialogs;
        const QString documents = QDir(home.path()).filePath(QStringLiteral("Documents"));
        auto last = std::make_unique<QTemporaryDir>();
        QStringList openedIn;
        QStringList names;
        QTimer poll;
        answerFileDialogs(poll, [&](QFileDialog *dialog, QLineEdit *name) {
            openedIn.append(dialog->directory().absolutePath());
            names.append(name->text());
            if (openedIn.size() == 1) {
                name->setText(last->filePath(QStringLiteral("通讯录.vcf")));
                QTest::keyClick(name, Qt::Key_Return);
            } else {
                // Later dialogs are cancelled, so openFile returns an empty string.
                dialog->reject();
            }
        });
        // With Documents gone the first dialog falls back to home.
        QVERIFY(QDir(documents).removeRecursively());
        QVERIFY(dialogs.saveFile(nullptr, QStringLiteral("导出"), QString(), QStringLiteral("名片 (*.vcf)"))
                    .endsWith(QStringLiteral("通讯录.vcf")));
        // Deleting the temporary folder removes the remembered last folder, so the next dialog
        // also falls back to home.
        last.reset();
        QVERIFY(dialogs.openFile(nullptr, QStringLiteral("导入"), QStringLiteral("名片 (*.vcf)")).isEmpty());
        // Once Documents exists again the next dialog opens there, because the last folder is
        // still gone.
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Documents")));
        QVERIFY(dialogs.openFile(nullptr, QStringLiteral("导入"), QStringLiteral("名片 (*.vcf)")).isEmpty());
        QCOMPARE(openedIn, (QStringList{QDir(home.path()).absolutePath(), QDir(home.path()).absolutePath(),
                                        QDir(documents).absolutePath()}));
        // Every dialog opens with an empty name box, even after a name was typed in an earlier
        // one.
        QCOMPARE(names, (QStringList{QString(), QString(), QString()}));
    }

private:
    // Hands each file dialog to answer as soon as it shows, with its name box.
    void answerFileDialogs(QTimer &poll, const std::function<void(QFileDialog *, QLineEdit *)> &answer)
    {
        // answer is captured by copy, so the lambda does not depend on the caller's std::function
        // staying alive.
        connect(&poll, &QTimer::timeout, this, [answer] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (dialog && dialog->isVisible())
                answer(dialog, dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")));
        });
        poll.start(10);
    }

    // Lives as long as the test object, so HOME stays a valid folder for every test.
    QTemporaryDir home;
};

QTEST_MAIN(QtDesktopTest)
#include "qt_desktop_test.moc"
