/*
 * Tests the diary editor that the main window's side menu opens. Covered are loading a day's
 * entry, saving under the day in the date box, the questions asked before changes are dropped or
 * an entry is overwritten, opening text files, the edit and print commands, and the font settings
 * dialog. Each test builds a `ShellFixture` with three contacts, opens the main window and its
 * diary menu group, then writes the diary it needs with `writeDiaryFile` and checks the result
 * with `readDiaryFile`. Message boxes and file dialogs are answered from queues on the fixture; as
 * the data rows use it, an empty message queue gives the default answer. The printer only records
 * events. Leaving the editor must bring the main window back on its first contact, which
 * `verifyReturned` checks.
 */
#include "app/main_window.h"
#include "platform/text/gbk.h"
#include "platform/widgets/graphic_button.h"
#include "platform/widgets/label_button.h"
#include "platform/widgets/rich_edit_box.h"
#include "platform/widgets/select_menu.h"
#include "shell/shell_files.h"
#include "support/controls.h"
#include "support/diary_file.h"
#include "support/window_checks.h"
#include "texttools/print_format.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTextBlock>

using namespace qm;
using namespace qm::test;

// Registers the list types so they can be `QFETCH` columns in the data-driven tests.
Q_DECLARE_METATYPE(QList<qm::MessageAnswer>)
Q_DECLARE_METATYPE(QList<qm::DiaryEntry>)

namespace {

const QString today = QStringLiteral("2026年3月5日");  // the fixture clock's day

// The number defaults to 0 because `sameEntries` ignores it.
DiaryEntry entry(const QString &title, const QString &text, const QString &day, int number = 0)
{
    return {number, title, text, day};
}

// Compares title, text and day pairwise in order, leaving out the number, so expected lists need
// not know how entries are numbered in the file.
bool sameEntries(const QList<DiaryEntry> &actual, const QList<DiaryEntry> &expected)
{
    if (actual.size() != expected.size())
        return false;
    for (int i = 0; i < actual.size(); ++i) {
        if (actual[i].title != expected[i].title || actual[i].text != expected[i].text
            || actual[i].day != expected[i].day)
            return false;
    }
    return true;
}

}  // namespace

class DiaryEditorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        fixture = std::make_unique<ShellFixture>();
        QVERIFY(fixture->program.isValid());
        // The three contacts are the count `verifyReturned` expects once the editor is left.
        QVERIFY(fixture->prepareUserFiles(3));
        window = MainWindow::open(fixture->context);
        QVERIFY(window);
        // Opens diary group 4 of the side menu before `openEditor` clicks its first item.
        QTest::mouseClick(window->findChild<SelectMenu *>(QStringLiteral("选择菜单"))->groupButton(4), Qt::LeftButton);
    }

    void cleanup()
    {
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fixture.reset();
    }

    // 写日记 starts a new entry of today; 修改查询 on today opens the last
    // of today's entries.
    void writeOpensANewEntryOfToday()
    {
        // The file has two entries of the fixture's day with another day's entry between them;
        // loading that day must pick the later one, "晚", not the first in the file.
        QVERIFY(writeDiaryFile(*fixture, {entry("早", "早上", today), entry("别天", "", "2026年3月6日"),
                                          entry("晚", "晚上", today)}));
        openEditor();
        // The main window hides while the modal editor is open.
        QVERIFY(!window->isVisible());
        QVERIFY(editor->isVisible() && editor->isModal());
        QVERIFY(cutAtEveryCorner(editor));
        QVERIFY(centredOver(editor, window));
        QCOMPARE(editor->findChild<QDateEdit *>(QStringLiteral("日记日期框1"))->text(), QStringLiteral("2026年3月5日"));
        QCOMPARE(editorDay(), today);
        QVERIFY(title()->text().isEmpty());
        QVERIFY(text()->toPlainText().isEmpty());
        // A new entry starts empty; only loading the day brings in the stored entry.
        switchTo(QDate(2026, 3, 5));
        QCOMPARE(title()->text(), QStringLiteral("晚"));
        QCOMPARE(text()->toPlainText(), QStringLiteral("晚上"));
    }

    void savesANewEntryForToday()
    {
        QVERIFY(writeDiaryFile(*fixture, {entry("昨天", "", "2026年3月4日")}));
        openEditor();
        QVERIFY(title()->text().isEmpty());
        QVERIFY(text()->toPlainText().isEmpty());
        title()->setText(QStringLiteral("郊游"));
        text()->setPlainText(QStringLiteral("天气很好。\n第二行"));
        // Saving without loading any entry adds one, reported with "保存成功！", which differs from the
        // message for a change.
        save();
        QCOMPARE(fixture->messages.texts(), QStringList{"保存成功！"});
        QVERIFY(sameEntries(readDiaryFile(*fixture),
                            {entry("昨天", "", "2026年3月4日"), entry("郊游", "天气很好。\n第二行", today)}));
        verifyReturned();
    }

    void saveChangesTheLaterEntryOfTheDay()
    {
        QVERIFY(writeDiaryFile(*fixture, {entry("早", "早上", today), entry("晚", "晚上", today)}));
        openEditor();
        switchTo(QDate(2026, 3, 5));
        title()->setText(QStringLiteral("晚饭"));
        // Only the loaded later entry is changed; the earlier one of the same day stays as it was.
        save();
        QCOMPARE(fixture->messages.texts(), QStringList{"修改成功！"});
        QVERIFY(sameEntries(readDiaryFile(*fixture), {entry("早", "早上", today), entry("晚饭", "晚上", today)}));
        verifyReturned();
    }

    void emptyTextIsSaved()
    {
        QVERIFY(writeDiaryFile(*fixture, {entry("早", "早上", today)}));
        openEditor();
        switchTo(QDate(2026, 3, 5));
        text()->clear();
        // Only the title is required; an empty text is stored as it is.
        save();
        QCOMPARE(fixture->messages.texts(), QStringList{"修改成功！"});
        QVERIFY(sameEntries(readDiaryFile(*fixture), {entry("早", "", today)}));
    }

    void switchDayShowsThatDaysEntry()
    {
        QVERIFY(writeDiaryFile(*fixture, {entry("今天", "今", today), entry("六日", "六", "2026年3月6日")}));
        openEditor();
        switchTo(QDate(2026, 3, 6));
        QCOMPARE(editorDay(), QStringLiteral("2026年3月6日"));
        QCOMPARE(title()->text(), QStringLiteral("六日"));
        QCOMPARE(text()->toPlainText(), QStringLiteral("六"));
        // A day with no entry clears both fields.
        switchTo(QDate(2026, 3, 7));
        QCOMPARE(editorDay(), QStringLiteral("2026年3月7日"));
        QVERIFY(title()->text().isEmpty());
        QVERIFY(text()->toPlainText().isEmpty());
    }

    void saveAfterSwitchingToADayWithoutEntryAdds()
    {
        QVERIFY(writeDiaryFile(*fixture, {entry("今天", "今", today)}));
        openEditor();
        // The entry takes its day from the date box, not from the fixture's clock.
        switchTo(QDate(2025, 12, 31));
        title()->setText(QStringLiteral("除夕"));
        save();
        QCOMPARE(fixture->messages.texts(), QStringList{"保存成功！"});
        QVERIFY(sameEntries(readDiaryFile(*fixture), {entry("今天", "今", today), entry("除夕", "", "2025年12月31日")}));
    }

    void emptyTitleIsRefused()
    {
        QVERIFY(writeDiaryFile(*fixture, {entry("六日", "六", "2026年3月6日")}));
        openEditor();
        switchTo(QDate(2026, 3, 6));
        title()->clear();
        text()->setPlainText(QStringLiteral("改了"));
        // Refused with a plain notice, without caption or icon; the file is untouched and the
        // editor keeps the edited text.
        save();
        QCOMPARE(fixture->messages.texts(), QStringList{"请输入标题及内容！"});
        const MessageRequest &notice = fixture->messages.requests.first();
        QVERIFY(notice.caption.isEmpty());
        QCOMPARE(notice.icon, MessageIcon::None);
        QVERIFY(sameEntries(readDiaryFile(*fixture), {entry("六日", "六", "2026年3月6日")}));
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(text()->toPlainText(), QStringLiteral("改了"));
        QVERIFY(!window->isVisible());
    }

    void failedSaveKeepsTheEditorOpen()
    {
        QVERIFY(writeDiaryFile(*fixture, {}));
        openEditor();
        title()->setText(QStringLiteral("郊游"));
        text()->setPlainText(QStringLiteral("写了很多"));
        // The database is closed before the `.edb` file is removed, so the save that follows finds
        // its file gone.
        fixture->context.database.closeAll();
        QVERIFY(QFile::remove(diaryPath() + QStringLiteral(".edb")));
        save();
        QCOMPARE(fixture->messages.texts(), QStringList{"保存失败！"});
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(title()->text(), QStringLiteral("郊游"));
        QCOMPARE(text()->toPlainText(), QStringLiteral("写了很多"));
        QVERIFY(!window->isVisible());

        // Once the file is back, saving again works.
        QVERIFY(writeDiaryFile(*fixture, {}));
        save();
        QCOMPARE(fixture->messages.texts().last(), QStringLiteral("保存成功！"));
        QVERIFY(sameEntries(readDiaryFile(*fixture), {entry("郊游", "写了很多", today)}));
    }

    void closingUnchangedAsksNothing()
    {
        QVERIFY(writeDiaryFile(*fixture, {entry("早", "早上", today)}));
        openEditor();
        // Loading a day without an entry changes nothing, so closing asks no question.
        switchTo(QDate(2026, 3, 6));
        closeEditor();
        QVERIFY(fixture->messages.requests.isEmpty());
        QVERIFY(sameEntries(readDiaryFile(*fixture), {entry("早", "早上", today)}));
        verifyReturned();
    }

    void closingWithChangesOffersToSave_data()
    {
        QTest::addColumn<QList<MessageAnswer>>("answers");
        QTest::addColumn<QString>("newTitle");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QList<DiaryEntry>>("stored");
        QTest::addColumn<bool>("stillOpen");
        const QString question = QStringLiteral("日记已修改，要保存吗？");
        // Rows: no queued answer takes the default and discards; "Yes" with a title saves and
        // returns; "Yes" with an empty title gives the refusal and keeps the editor open.
        QTest::newRow("no, the default, discards") << QList<MessageAnswer>{} << "不要" << QStringList{question}
                                                   << QList<DiaryEntry>{entry("早", "早上", today)} << false;
        QTest::newRow("yes saves") << QList<MessageAnswer>{MessageAnswer::Yes} << "午" << QStringList{question, "修改成功！"}
                                   << QList<DiaryEntry>{entry("午", "早上", today)} << false;
        QTest::newRow("yes without a title stays open")
            << QList<MessageAnswer>{MessageAnswer::Yes} << "" << QStringList{question, "请输入标题及内容！"}
            << QList<DiaryEntry>{entry("早", "早上", today)} << true;
    }
    void closingWithChangesOffersToSave()
    {
        QFETCH(QList<MessageAnswer>, answers);
        QFETCH(QString, newTitle);
        QFETCH(QStringList, shown);
        QFETCH(QList<DiaryEntry>, stored);
        QFETCH(bool, stillOpen);
        QVERIFY(writeDiaryFile(*fixture, {entry("早", "早上", today)}));
        openEditor();
        switchTo(QDate(2026, 3, 5));
        title()->setText(newTitle);
        // Answers are queued before closing because the question is asked inside the close.
        for (MessageAnswer answer : answers)
            fixture->messages.script(answer);
        closeEditor();
        QCOMPARE(fixture->messages.texts(), shown);
        // The first message is always the save question, and it offers Yes and No.
        QCOMPARE(fixture->messages.requests.first().buttons, MessageButtons::YesNo);
        QVERIFY(sameEntries(readDiaryFile(*fixture), stored));
        if (stillOpen) {
            QVERIFY(editor && editor->isVisible());
            QCOMPARE(title()->text(), newTitle);
        } else {
            verifyReturned();
        }
    }

    // 保存 writes under the day shown in 日记日期, pressed with or without
    // 修改查询 after changing it: never over another entry unasked.
    void saveWritesUnderTheDayShown_data()
    {
        QTest::addColumn<QList<DiaryEntry>>("diary");
        QTest::addColumn<QDate>("opened");  // 修改查询 on this day first; none: a new entry
        QTest::addColumn<QDate>("shown");
        QTest::addColumn<QList<MessageAnswer>>("answers");
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<QList<DiaryEntry>>("stored");
        const QDate march5(2026, 3, 5);
        const QDate march6(2026, 3, 6);
        const QString sixth = QStringLiteral("2026年3月6日");
        const QString replace = QStringLiteral("该日期已有日记“%1”，要替换吗？");
        // The edited text is still the loaded entry's "早上", so a save under `march6` writes that
        // text there as a new entry.
        QTest::newRow("open entry, another date without entry: a new entry there, the open one kept")
            << QList<DiaryEntry>{entry("早", "早上", today)} << march5 << march6 << QList<MessageAnswer>{}
            << QStringList{"保存成功！"} << QList<DiaryEntry>{entry("早", "早上", today), entry("写的", "早上", sixth)};
        // When the shown day already has an entry, the question names it; the default "No" adds a
        // second entry beside it.
        QTest::newRow("open entry, another date with an entry, 否 (default): added beside it")
            << QList<DiaryEntry>{entry("早", "早上", today), entry("六", "六日", sixth)} << march5 << march6
            << QList<MessageAnswer>{} << QStringList{replace.arg("六"), "保存成功！"}
            << QList<DiaryEntry>{entry("早", "早上", today), entry("六", "六日", sixth), entry("写的", "早上", sixth)};
        QTest::newRow("open entry, another date with an entry, 是: that entry replaced")
            << QList<DiaryEntry>{entry("早", "早上", today), entry("六", "六日", sixth)} << march5 << march6
            << QList<MessageAnswer>{MessageAnswer::Yes} << QStringList{replace.arg("六"), "修改成功！"}
            << QList<DiaryEntry>{entry("早", "早上", today), entry("写的", "早上", sixth)};
        // Saving on the loaded entry's own day changes it with no question.
        QTest::newRow("the open entry's own date: changed in place")
            << QList<DiaryEntry>{entry("早", "早上", today), entry("六", "六日", sixth)} << march6 << march6
            << QList<MessageAnswer>{} << QStringList{"修改成功！"}
            << QList<DiaryEntry>{entry("早", "早上", today), entry("写的", "六日", sixth)};
        // With no entry loaded, a day that already has one still asks; the default answer adds a
        // second entry of that day.
        QTest::newRow("a new entry on a day with one: a second entry of the day")
            << QList<DiaryEntry>{entry("早", "早上", today)} << QDate() << march5 << QList<MessageAnswer>{}
            << QStringList{replace.arg("早"), "保存成功！"}
            << QList<DiaryEntry>{entry("早", "早上", today), entry("写的", "", today)};
    }
    void saveWritesUnderTheDayShown()
    {
        QFETCH(QList<DiaryEntry>, diary);
        QFETCH(QDate, opened);
        QFETCH(QDate, shown);
        QFETCH(QList<MessageAnswer>, answers);
        QFETCH(QStringList, told);
        QFETCH(QList<DiaryEntry>, stored);
        QVERIFY(writeDiaryFile(*fixture, diary));
        openEditor();
        if (opened.isValid())
            switchTo(opened);
        // The date box is changed without loading that day, so the save must go by the shown date
        // and not by the loaded entry's day.
        child<QDateEdit>("日记日期框1")->setDate(shown);
        title()->setText(QStringLiteral("写的"));
        for (MessageAnswer answer : answers)
            fixture->messages.script(answer);
        save();
        QCOMPARE(fixture->messages.texts(), told);
        // Only rows with a question show two messages; that question comes first and must offer
        // Yes and No.
        if (told.size() > 1)
            QCOMPARE(fixture->messages.requests.first().buttons, MessageButtons::YesNo);
        QVERIFY(sameEntries(readDiaryFile(*fixture), stored));
        verifyReturned();
    }

    // 修改查询 over unsaved changes asks before it drops them.
    void switchingOverChangesAsks()
    {
        QVERIFY(writeDiaryFile(*fixture, {entry("早", "早上", today), entry("六", "六日", "2026年3月6日")}));
        openEditor();
        // Typing a title marks the new entry as changed, so the switch below asks before dropping
        // it.
        title()->setText(QStringLiteral("新写的"));
        switchTo(QDate(2026, 3, 6));
        QCOMPARE(fixture->messages.texts(), QStringList{"日记尚未保存，要放弃吗？"});
        QCOMPARE(fixture->messages.requests.first().buttons, MessageButtons::YesNo);
        // With the default "No", the typed title stays and nothing is loaded.
        QCOMPARE(title()->text(), QStringLiteral("新写的"));
        fixture->messages.script(MessageAnswer::Yes);
        // The date box still shows the day from `switchTo`, so one click with "Yes" queued loads
        // that day's entry.
        child<QPushButton>("修改日记按钮")->click();
        QCOMPARE(title()->text(), QStringLiteral("六"));
        QCOMPARE(text()->toPlainText(), QStringLiteral("六日"));
        QVERIFY(sameEntries(readDiaryFile(*fixture), {entry("早", "早上", today), entry("六", "六日", "2026年3月6日")}));
    }

    void opensTextFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString words = QStringLiteral("春眠不觉晓，\n处处闻啼鸟。 abc");
        // The same poem as UTF-8 and as GBK bytes; both must show as the same text.
        QTest::newRow("utf-8") << words.toUtf8();
        QTest::newRow("gbk") << gbkBytes(words);
    }
    void opensTextFiles()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(writeDiaryFile(*fixture, {}));
        openEditor();
        // The earlier text must be replaced, not kept alongside the file's text.
        text()->setPlainText(QStringLiteral("旧的"));
        const QString name = fixture->program.dir() + QStringLiteral("/诗.txt");
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        fixture->files.answers.enqueue(name);
        // An empty answer is a cancelled dialog, and it must leave the loaded text in place.
        fixture->files.answers.enqueue(QString());  // cancelled the second time
        labelButton("打开文本");
        QCOMPARE(text()->toPlainText(), QStringLiteral("春眠不觉晓，\n处处闻啼鸟。 abc"));
        QCOMPARE(fixture->files.requests.size(), 1);
        QVERIFY(fixture->files.requests.first().startsWith(QStringLiteral("open|")));
        labelButton("打开文本");
        QCOMPARE(text()->toPlainText(), QStringLiteral("春眠不觉晓，\n处处闻啼鸟。 abc"));
    }

    void editCommands()
    {
        QVERIFY(writeDiaryFile(*fixture, {}));
        openEditor();
        text()->setPlainText(QStringLiteral("甲乙"));
        // The captions contain U+3000 between their characters, and `labelButton` finds the
        // buttons by exactly this text.
        labelButton("全\u3000选");
        QCOMPARE(text()->textCursor().selectedText(), QStringLiteral("甲乙"));
        labelButton("剪\u3000切");
        QVERIFY(text()->toPlainText().isEmpty());
        labelButton("粘\u3000贴");
        labelButton("粘\u3000贴");
        QCOMPARE(text()->toPlainText(), QStringLiteral("甲乙甲乙"));
        // After cut, paste and paste again, a single undo removes only the last paste, giving
        // "甲乙".
        labelButton("撤\u3000消");
        QCOMPARE(text()->toPlainText(), QStringLiteral("甲乙"));
        text()->setPlainText(QStringLiteral("丙"));
        labelButton("全\u3000选");
        // Copying leaves the text as it is; pasting at the end then doubles it.
        labelButton("复\u3000制");
        QCOMPARE(text()->toPlainText(), QStringLiteral("丙"));
        text()->moveCursor(QTextCursor::End);
        labelButton("粘\u3000贴");
        QCOMPARE(text()->toPlainText(), QStringLiteral("丙丙"));
    }

    void printsTheTextWithoutTitle()
    {
        QVERIFY(writeDiaryFile(*fixture, {entry("标题不印", "春天->夏天", today)}));
        openEditor();
        switchTo(QDate(2026, 3, 5));
        labelButton("打\u3000印");
        // Only the text is printed, never the title, formatted by `formatForPrint` with the
        // arguments shown, after a single font event.
        QCOMPARE(fixture->printer.events, (QStringList{"start", "font 宋体 14",
                                                       "text " + formatForPrint(QStringLiteral("春天->夏天"), 68, 4),
                                                       "end"}));
        // The printed text has the "->" in the entry turned into an arrow character.
        QVERIFY(fixture->printer.events[2].contains(QStringLiteral("春天→夏天")));
    }

    void fontSettingsRoundTrip()
    {
        QVERIFY(writeDiaryFile(*fixture, {entry("早", "早上", today)}));
        openEditor();
        switchTo(QDate(2026, 3, 5));
        labelButton("设置字体");
        // The settings dialog is a child of the editor and opens with all four boxes empty.
        auto *settings = editor->findChild<QDialog *>(QStringLiteral("字体设置"));
        QVERIFY(centredOver(settings, editor));
        QVERIFY(settings && settings->isVisible());
        for (const char *name : {"字体名称编辑框", "字体大小编辑框", "纵向偏移值编辑框", "文本颜色编辑框"})
            QVERIFY(edit(settings, name)->text().isEmpty());

        const QFont own = text()->document()->defaultFont();
        // This button fills the boxes from the editor's current font and stores it in
        // `fontSettings[0]`.
        button(settings, "默认字体超级按钮")->click();
        QCOMPARE(edit(settings, "字体名称编辑框")->text(), own.family());
        QCOMPARE(edit(settings, "字体大小编辑框")->text(), QString::number(own.pointSize()));
        QCOMPARE(edit(settings, "纵向偏移值编辑框")->text(), QStringLiteral("0"));
        QCOMPARE(fixture->context.fontSettings[0].name, own.family());

        edit(settings, "字体名称编辑框")->setText(QStringLiteral("宋体"));
        edit(settings, "字体大小编辑框")->setText(QStringLiteral("10.8"));
        edit(settings, "纵向偏移值编辑框")->setText(QStringLiteral("0"));
        edit(settings, "文本颜色编辑框")->setText(QStringLiteral("255"));
        // This button applies the boxes and stores the result in `fontSettings[1]`.
        button(settings, "置默认字体超级按钮")->click();
        const FontSetting &applied = fixture->context.fontSettings[1];
        QCOMPARE(applied.name, QStringLiteral("宋体"));
        // "10.8" is stored as 10, so the fraction is cut off, not rounded.
        QCOMPARE(applied.size, 10);
        QCOMPARE(applied.offset, 0);
        QCOMPARE(applied.spare, 0);
        QCOMPARE(applied.color, 255u);
        QCOMPARE(text()->document()->defaultFont().pointSize(), 10);
        QCOMPARE(text()->document()->defaultFont().family(), QStringLiteral("宋体"));
        // The text already there and the text typed afterwards are red.
        const QTextCharFormat stored = text()->document()->firstBlock().begin().fragment().charFormat();
        // Colour 255 shows as red, and the next test shows 32768 as (0, 128, 0), so the low byte
        // holds red and the next byte green.
        QCOMPARE(stored.foreground().color(), QColor(Qt::red));
        QCOMPARE(text()->currentCharFormat().foreground().color(), QColor(Qt::red));

        // The window stays open; the box now reports the applied format.
        QVERIFY(settings->isVisible());
        // With the boxes cleared, the fill button now reports the applied font rather than the
        // editor's first font.
        for (const char *name : {"字体名称编辑框", "字体大小编辑框", "纵向偏移值编辑框", "文本颜色编辑框"})
            edit(settings, name)->clear();
        button(settings, "默认字体超级按钮")->click();
        QCOMPARE(edit(settings, "字体名称编辑框")->text(), QStringLiteral("宋体"));
        QCOMPARE(edit(settings, "字体大小编辑框")->text(), QStringLiteral("10"));
        QCOMPARE(edit(settings, "文本颜色编辑框")->text(), QStringLiteral("255"));
    }

    void fontSettingsTakeNonNumbersAsZero()
    {
        QVERIFY(writeDiaryFile(*fixture, {}));
        openEditor();
        labelButton("设置字体");
        auto *settings = editor->findChild<QDialog *>(QStringLiteral("字体设置"));
        QVERIFY(settings);
        const int size = text()->document()->defaultFont().pointSize();
        edit(settings, "字体大小编辑框")->setText(QStringLiteral("大"));
        edit(settings, "文本颜色编辑框")->setText(QStringLiteral("32768"));
        button(settings, "置默认字体超级按钮")->click();
        // A size that is not a number is stored as 0, and the font's point size is left as it was.
        QCOMPARE(fixture->context.fontSettings[1].size, 0);
        QCOMPARE(fixture->context.fontSettings[1].name, QString());
        QCOMPARE(text()->document()->defaultFont().pointSize(), size);
        QCOMPARE(text()->currentCharFormat().foreground().color(), QColor(0, 128, 0));
    }

private:
    // Path of the diary file that `failedSaveKeepsTheEditorOpen` removes and recreates.
    QString diaryPath() const { return DiaryStore(fixture->context).path(); }

    void openEditor()
    {
        // Item 0 of diary group 4 opens the editor as a new top-level window, looked up below by
        // object name; if several match, the last one found is kept.
        QTest::mouseClick(window->findChild<SelectMenu *>(QStringLiteral("选择菜单"))->itemButton(4, 0), Qt::LeftButton);
        // Reset first so a pointer left from an earlier lookup can't satisfy the check below.
        editor = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QStringLiteral("日记窗口"))
                editor = top;
        }
        QVERIFY(editor);
        // Only the contact display on return takes the count again.
        fixture->context.contactCount = 0;
    }

    template <typename T>
    T *child(const char *name) const
    {
        return qm::test::control<T>(editor, name);
    }
    QLineEdit *title() const { return child<QLineEdit>("标题编辑框"); }
    RichEditBox *text() const { return child<RichEditBox>("超级编辑框1"); }
    QString editorDay() const { return child<QLabel>("日记标签")->text(); }
    // Looks up a box inside the settings dialog, which is a separate window from the editor.
    static QLineEdit *edit(QWidget *window, const char *name)
    {
        return window->findChild<QLineEdit *>(QString::fromUtf8(name));
    }
    static QPushButton *button(QWidget *window, const char *name)
    {
        return window->findChild<QPushButton *>(QString::fromUtf8(name));
    }
    void labelButton(const QString &caption) const
    {
        // Label buttons are found by their caption, which is their object name.
        QTest::mouseClick(editor->findChild<LabelButton *>(caption), Qt::LeftButton);
    }
    // Pressed with `click()`, not a mouse event, so the save runs even while the editor is covered
    // by a modal box.
    void save() const { child<QPushButton>("保存1")->click(); }
    void closeEditor() const
    {
        QTest::mouseClick(editor->findChild<GraphicButton *>(QStringLiteral("图形按钮1")), Qt::LeftButton);
    }
    // Sets the date box and presses the button that loads that day's entry; that button asks first
    // if there are unsaved changes.
    void switchTo(const QDate &day) const
    {
        child<QDateEdit>("日记日期框1")->setDate(day);
        child<QPushButton>("修改日记按钮")->click();
    }

    // The editor is gone, the main window is back and shows the first contact.
    void verifyReturned()
    {
        // The editor may be deleted later through the event queue, so deferred deletes are flushed
        // before checking that the pointer is null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!editor);
        QVERIFY(window->isVisible());
        AppContext &context = fixture->context;
        // The database is back on the contact file at record 1, with the count of three taken
        // afresh.
        QCOMPARE(context.database.currentPath(), contactFilePath(context));
        QCOMPARE(context.database.recordNumber(), 1);
        QCOMPARE(context.contactCount, 3);
        QCOMPARE(window->findChild<QLabel *>(QStringLiteral("透明标签2"))->text(),
                 QStringLiteral("Quillmere ( 1 / 3 )__我的电子日记本"));
    }

    std::unique_ptr<ShellFixture> fixture;
    QPointer<MainWindow> window;
    // A guarded pointer, so it becomes null when the editor is deleted, which `verifyReturned`
    // relies on.
    QPointer<QWidget> editor;
};

QTEST_MAIN(DiaryEditorTest)
#include "diary_editor_test.moc"
