/*
 * Opens the main window over a fixture with three contacts before each test, then checks its
 * layout, its side menu, tab switching, view resets, clocks, marquee and close paths. The
 * fixture's fake services (clock, messages, exit, launcher, file and font dialogs) take their
 * answers before a click and record requests afterwards. Tests compare those records rather than
 * real dialogs or processes. The window is kept in a QPointer, so `cleanup` still works after a
 * test has closed or deleted it. The marquee tests drive `WelcomeMarquee` directly on a bare
 * canvas and also watch it run inside the window.
 */
#include "app/main_window.h"
#include "mail/mail_files.h"
#include "platform/widgets/canvas.h"
#include "platform/widgets/graphic_button.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/picture_box.h"
#include "platform/widgets/report_list.h"
#include "platform/widgets/select_menu.h"
#include "shell/welcome_marquee.h"
#include "support/controls.h"
#include "support/fake_services.h"
#include "support/window_checks.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace qm;
using namespace qm::test;

namespace {

// Listed in tab index order; index 6 is the start tab, and each caption is also the title suffix
// after "__".
const QStringList tabCaptions = {"查找好友", "加入好友", "全部/打印", "收发电子邮件",
                                 "我的电子日记本", "我的收支流水帐", "启动界面"};

QByteArray pngBytes()
{
    // An 8×8 red PNG in memory gives the picture box real image data to clear.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Columns of the strip that hold any pixel different from the background.
QList<int> inkedColumns(const QImage &strip, const QImage &background)
{
    // Expects the background to be the strip's size. Columns are appended in ascending order, so
    // `first()` and `last()` give the leftmost and rightmost inked columns; each column stops at
    // its first differing pixel.
    QList<int> columns;
    for (int x = 0; x < strip.width(); ++x) {
        for (int y = 0; y < strip.height(); ++y) {
            if (strip.pixel(x, y) != background.pixel(x, y)) {
                columns.append(x);
                break;
            }
        }
    }
    return columns;
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        fixture = std::make_unique<ShellFixture>();
        QVERIFY(fixture->program.isValid());
        QVERIFY(fixture->prepareUserFiles(3));
        // `open` returns null on failure, and QVERIFY then aborts the test before any child
        // lookup.
        window = MainWindow::open(fixture->context);
        QVERIFY(window);
    }

    void cleanup()
    {
        // `data()` is null if the test already deleted the window, making the delete a no-op.
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fixture.reset();
    }

    void frame()
    {
        QCOMPARE(window->size(), QSize(674, 482));
        QCOMPARE(window->pos(), QPoint(200, 100));
        QCOMPARE(window->windowTitle(), QStringLiteral("Quillmere"));
        QVERIFY(cutAtEveryCorner(window));
        QCOMPARE(label("透明标签2")->width(), 368);
        QCOMPARE(child<SelectMenu>("选择菜单")->size(), QSize(83, 456));
        QCOMPARE(child<Canvas>("显示画板")->size(), QSize(578, 18));
        QVERIFY(child<Canvas>("保存画板")->isHidden());
        QVERIFY(child<GraphicButton>("图形按钮1"));
        QVERIFY(child<GraphicButton>("图形按钮2"));
        QTabWidget *tabs = child<QTabWidget>("高级选择夹1");
        QStringList captions;
        for (int index = 0; index < tabs->count(); ++index)
            captions.append(tabs->tabText(index));
        QCOMPARE(captions, tabCaptions);
        // The window opens on the start tab, and both timers tick once a second.
        QCOMPARE(tabs->currentIndex(), 6);
        for (const char *timerName : {"时钟1", "显示时钟"}) {
            QTimer *timer = child<QTimer>(timerName);
            QVERIFY(timer->isActive());
            QCOMPARE(timer->interval(), 1000);
        }
    }

    void sideMenuTexts()
    {
        // Texts must match exactly, including the U+3000 spaces and the mixed parentheses; the
        // group sizes 8+1+2+2+5+6+7 give the 31 checked below.
        const QList<QPair<QString, QStringList>> expected = {
            {"查找好友", {"上一位", "下一位", "删\u3000除", "修\u3000改", "导入联系人", "导出联系人", "导出此人", "导出生日日历"}},
            {"加入好友", {"增加像片"}},
            {"全部打印", {"读入数据", "预览打印"}},
            {"电了邮件", {"接收邮件", "写发邮件"}},
            {"电子日记本", {"写日记(修改\uFF09", "全部日记", "打印", "删除", "字体选择"}},
            {"收支流水帐", {"记帐", "打印", "改帐", "图表", "导出本月", "导出全年"}},
            {"启动界面", {"备份\\恢复", "日历", "时钟", "播放MP3", "修改密码", "姓名分析", "生日提醒"}},
        };
        SelectMenu *menu = child<SelectMenu>("选择菜单");
        QCOMPARE(menu->groupCount(), 7);
        int items = 0;
        for (int group = 0; group < menu->groupCount(); ++group) {
            QCOMPARE(menu->groupText(group), expected[group].first);
            QStringList texts;
            for (int item = 0; item < menu->itemCount(group); ++item)
                texts.append(menu->itemText(group, item));
            QCOMPARE(texts, expected[group].second);
            items += texts.size();
        }
        QCOMPARE(items, 31);
    }

    void groupClickSelectsTab_data()
    {
        QTest::addColumn<int>("group");
        for (int group = 0; group < 7; ++group)
            QTest::addRow("group %d", group) << group;
    }

    void groupClickSelectsTab()
    {
        QFETCH(int, group);
        SelectMenu *menu = child<SelectMenu>("选择菜单");
        QTabWidget *tabs = child<QTabWidget>("高级选择夹1");
        // Clicking group 6 while on tab 6 would change nothing, so the test moves away first.
        if (group == 6)
            tabs->setCurrentIndex(0);  // leave the start tab so the click changes it
        QTest::mouseClick(menu->groupButton(group), Qt::LeftButton);
        QCOMPARE(tabs->currentIndex(), group);
        QVERIFY(label("透明标签2")->text().endsWith(QStringLiteral("__") + tabCaptions[group]));
        QVERIFY(menu->itemButton(group, 0)->isVisible());
        const QString current = fixture->context.database.currentPath();
        // The address book's tabs keep the contact file current for the card;
        // the others, and the start group, leave every record file closed.
        QCOMPARE(current.isEmpty(), group > 2);
    }

    void tabChangeResetsViews()
    {
        AppContext &context = fixture->context;
        RecordDatabase &database = context.database;
        // The category view holds two contacts and the receive account a login.
        const QString categoryView = context.dataPath(QStringLiteral("friend0"));
        const QString account = context.dataPath(QStringLiteral("my"));
        QVERIFY(database.open(categoryView, QString()));
        database.makeCurrent(categoryView);
        database.addRecord({QStringLiteral("张三")});
        database.addRecord({QStringLiteral("李四")});
        QVERIFY(database.open(account, QString()));
        database.makeCurrent(account);
        database.modifyRecord({QStringLiteral("pop.user"), QStringLiteral("pop-pass")});
        // Creates each mail file with one text field if it is missing, then opens it, so the test
        // can check that the tab change closes it.
        for (const QString &mailFile : {messageFilePath(context), attachmentFilePath(context)}) {
            if (!QFile::exists(mailFile + QStringLiteral(".edb")))
                QVERIFY(RecordDatabase::create(mailFile, QString(), {{QStringLiteral("主题"), FieldType::Text}}));
            QVERIFY(database.open(mailFile, QString()));
        }
        const QString contacts = context.dataPath(QStringLiteral("friend"));
        // The contact file is made current last, as the card expects.
        database.makeCurrent(contacts);

        label("标签9")->setText(QStringLiteral("100元 "));
        child<PictureBox>("图片框2")->setPictureBytes(pngBytes());
        child<QComboBox>("组合框4")->setEditText(QStringLiteral("同学"));
        for (const char *source : {"数据源1", "数据源2", "数据源3"})
            child<GridDataSource>(source)->setCellText(2, 2, QStringLiteral("x"));
        for (const char *list : {"超级列表框", "查寻超级列表框", "日记超级列表框"})
            child<ReportList>(list)->addRow({QStringLiteral("a"), QStringLiteral("b")});
        child<QPlainTextEdit>("邮件内容编辑框1")->setPlainText(QStringLiteral("主题：你好"));
        child<QPlainTextEdit>("日记显示编辑框")->setPlainText(QStringLiteral("日期：2026年3月5日"));

        QTabBar *bar = child<QTabWidget>("高级选择夹1")->tabBar();
        // Clicks the tab's rectangle on the bar, so the change comes through the user path; tab 0
        // differs from the start tab.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());

        QVERIFY(label("标签9")->text().isEmpty());
        QVERIFY(!child<PictureBox>("图片框2")->hasPicture());
        QVERIFY(child<QComboBox>("组合框4")->currentText().isEmpty());
        for (const char *source : {"数据源1", "数据源2", "数据源3"})
            QVERIFY2(child<GridDataSource>(source)->cellText(2, 2).isEmpty(), source);
        for (const char *list : {"超级列表框", "查寻超级列表框", "日记超级列表框"})
            QCOMPARE(child<ReportList>(list)->rowCount(), 0);
        QVERIFY(child<QPlainTextEdit>("邮件内容编辑框1")->toPlainText().isEmpty());
        QVERIFY(child<QPlainTextEdit>("日记显示编辑框")->toPlainText().isEmpty());
        // The account fields are refilled from the account record, and the grid's provider and
        // colour are restored rather than cleared.
        QCOMPARE(child<QLineEdit>("用户名1")->text(), QStringLiteral("pop.user"));
        QCOMPARE(child<QLineEdit>("密码1")->text(), QStringLiteral("pop-pass"));
        QCOMPARE(child<GridDataSource>("数据源3")->providerName(), QStringLiteral("通用提供者3"));
        QCOMPARE(child<Grid>("表格3")->colorSetting(), 0xFF0000u);

        // The other files are closed; the card and the title start again at the
        // contact file's first contact, and the category view is empty.
        QCOMPARE(database.currentPath(), contacts);
        // The card returns to the first contact.
        QCOMPARE(database.recordNumber(), 1);
        for (const QString &path : {account, messageFilePath(context), attachmentFilePath(context)})
            QVERIFY2(!database.isOpen(path), qPrintable(path));
        QCOMPARE(context.contactCount, 3);
        QCOMPARE(label("透明标签2")->text(), QStringLiteral("Quillmere ( 1 / 3 )__查找好友"));
        database.makeCurrent(categoryView);
        QCOMPARE(database.recordCount(), 0);
    }

    void clockLineTicks()
    {
        // The fake clock drives the text and the 1-second timer refreshes it, so each check waits
        // up to 3 s; the second time crosses midnight, so the weekday must change too.
        fixture->clock.time = QDateTime(QDate(2026, 3, 7), QTime(23, 59, 58));
        QTRY_COMPARE_WITH_TIMEOUT(label("标签38")->text(), QStringLiteral("23:59:58 星期六"), 3000);
        fixture->clock.time = QDateTime(QDate(2026, 3, 8), QTime(0, 0, 1));
        QTRY_COMPARE_WITH_TIMEOUT(label("标签38")->text(), QStringLiteral("00:00:01 星期日"), 3000);
    }

    void marqueeStartsLeftOfCentreAndWraps()
    {
        Canvas strip;
        Canvas saved;
        // Same surface size as the window's marquee canvas, so the centring arithmetic matches.
        strip.setSurfaceSize(QSize(578, 18));
        strip.setBackground(QColor(240, 235, 220));
        const QString text = WelcomeMarquee::welcomeText();
        QVERIFY(text.startsWith(QStringLiteral("欢迎使用Quillmere2.0\u3000")));
        WelcomeMarquee marquee(strip, saved, text);
        strip.clear();
        // Snapshot of the cleared strip; every inked column is measured against it.
        const QImage background = strip.surface().toImage();

        marquee.tick();
        const int width = QFontMetrics(strip.font()).horizontalAdvance(text);
        QCOMPARE(marquee.textWidth(), width);
        // First position is the truncated centre minus 5: a 300-pixel text gives int(278 / 2.0) −
        // 5 = 134.
        const int first = int((578 - width) / 2.0) - 5;
        QCOMPARE(marquee.x(), first);
        // The saved canvas takes the strip's width and the text's height.
        QCOMPARE(saved.surfaceSize(), QSize(578, marquee.textHeight()));
        QList<int> inked = inkedColumns(strip.surface().toImage(), background);
        QVERIFY(!inked.isEmpty());
        QVERIFY(inked.first() >= first && inked.last() < first + width);

        // The next tick erases the old text: nothing is left right of the new end.
        marquee.tick();
        // Each tick moves 5 pixels left.
        QCOMPARE(marquee.x(), first - 5);
        inked = inkedColumns(strip.surface().toImage(), background);
        QVERIFY(inked.last() < first - 5 + width);

        int previous = marquee.x();
        int ticks = 0;
        // Runs until x grows, which marks the wrap, with a cap of 1000 ticks in case it never
        // wraps.
        while (marquee.x() <= previous && ++ticks < 1000) {
            QVERIFY(marquee.x() + width >= 0);
            previous = marquee.x();
            marquee.tick();
        }
        QVERIFY(previous + width >= 0);      // the last position before the wrap still showed a sliver
        QVERIFY(previous - 5 + width < 0);   // the next would have shown nothing
        // Re-entry is at 577, the strip's last column, so only that column may carry ink.
        QCOMPARE(marquee.x(), 577);          // so the text re-enters at the right edge
        inked = inkedColumns(strip.surface().toImage(), background);
        QVERIFY(inked.isEmpty() || inked.first() >= 577);
    }

    void marqueeRunsInTheWindow()
    {
        // The real timer moves the marquee, so x must sit a whole number of 5-pixel steps left of
        // the centre.
        QTRY_VERIFY_WITH_TIMEOUT(window->marquee().started(), 3000);
        const Canvas *strip = child<Canvas>("显示画板");
        const int width = QFontMetrics(strip->font()).horizontalAdvance(WelcomeMarquee::welcomeText());
        const int centred = int((578 - width) / 2.0);
        QVERIFY(window->marquee().x() <= centred - 5);
        QCOMPARE((centred - window->marquee().x()) % 5, 0);
    }

    void clockWindow()
    {
        SelectMenu *menu = child<SelectMenu>("选择菜单");
        // Item 2 of group 6 is "时钟" in the menu table above.
        QTest::mouseClick(menu->itemButton(6, 2), Qt::LeftButton);
        QPointer<QWidget> clock = window->findChild<QWidget *>(QStringLiteral("时钟窗口"));
        QVERIFY(clock);
        QVERIFY(clock->isVisible());
        // The clock window is not modal, so the main window stays usable.
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(clock->size(), QSize(203, 120));
        const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
        // Centred on the primary screen's width, with halves truncated: a width of 1920 gives
        // int(960 − 101.5) = 858.
        QCOMPARE(clock->pos(), QPoint(int(screenWidth / 2.0 - 203 / 2.0), 0));
        QVERIFY(clock->findChild<PictureBox *>(QStringLiteral("图片框1"))->hasPicture());

        fixture->clock.time = QDateTime(QDate(2026, 1, 1), QTime(0, 0, 0));
        auto *date = clock->findChild<QLabel *>(QStringLiteral("透明标签3"));
        auto *weekday = clock->findChild<QLabel *>(QStringLiteral("透明标签2"));
        auto *time = clock->findChild<QLabel *>(QStringLiteral("标签1"));
        QTRY_COMPARE_WITH_TIMEOUT(time->text(), QStringLiteral("00:00:00"), 3000);
        // Month and day are zero-padded.
        QCOMPARE(date->text(), QStringLiteral("2026年01月01日"));
        QCOMPARE(weekday->text(), QStringLiteral("星期四"));
        fixture->clock.time = QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59));
        QTRY_COMPARE_WITH_TIMEOUT(time->text(), QStringLiteral("23:59:59"), 3000);
        QCOMPARE(date->text(), QStringLiteral("2026年12月31日"));
        // The main window's own clock line keeps ticking beside it.
        QTRY_COMPARE_WITH_TIMEOUT(label("标签38")->text(), QStringLiteral("23:59:59 星期四"), 3000);

        auto *picture = clock->findChild<PictureBox *>(QStringLiteral("图片框1"));
        QVERIFY(picture->isAnimating());
        // A double-click on the picture stops its animation.
        QTest::mouseDClick(picture, Qt::LeftButton);
        QVERIFY(!picture->isAnimating());

        QTest::mouseClick(clock->findChild<GraphicButton *>(QStringLiteral("图形按钮1")), Qt::LeftButton);
        // The close button deletes the clock window later, so deferred deletes are flushed before
        // the QPointer check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!clock);
        QVERIFY(window->isVisible());
    }

    // Asked again, the one clock window comes to the front; Escape closes it.
    void oneClockWindow()
    {
        SelectMenu *menu = child<SelectMenu>("选择菜单");
        QTest::mouseClick(menu->itemButton(6, 2), Qt::LeftButton);
        QPointer<QWidget> clock = window->findChild<QWidget *>(QStringLiteral("时钟窗口"));
        QVERIFY(clock);
        // Activating the main window first makes the second click bring the clock window to the
        // front.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::mouseClick(menu->itemButton(6, 2), Qt::LeftButton);
        QCOMPARE(window->findChildren<QWidget *>(QStringLiteral("时钟窗口")).size(), 1);
        QVERIFY(clock);
        QTRY_VERIFY(clock->isActiveWindow());
        QVERIFY(closesOnEscape(clock));
        // After Escape, asking again still leaves exactly one clock window, shown again.
        QTest::mouseClick(menu->itemButton(6, 2), Qt::LeftButton);
        QCOMPARE(window->findChildren<QWidget *>(QStringLiteral("时钟窗口")).size(), 1);
        QVERIFY(window->findChild<QWidget *>(QStringLiteral("时钟窗口"))->isVisible());
    }

    void closePaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("emptiesCategoryView");
        // Only the close button leaves the category view's record in place; the close request and
        // the find tab's exit button empty it.
        QTest::newRow("close request") << "close request" << true;
        QTest::newRow("exit button of the find tab") << "图形按钮" << true;
        QTest::newRow("close button") << "图形按钮1" << false;
    }

    void closePaths()
    {
        QFETCH(QString, path);
        QFETCH(bool, emptiesCategoryView);
        AppContext &context = fixture->context;
        const QString categoryView = context.dataPath(QStringLiteral("friend0"));
        // Puts one record in the category view, then makes the contact file current again as
        // normal.
        QVERIFY(context.database.open(categoryView, QString()));
        context.database.makeCurrent(categoryView);
        context.database.addRecord({QStringLiteral("王五")});
        context.database.makeCurrent(context.dataPath(QStringLiteral("friend")));

        if (path == QStringLiteral("close request")) {
            QVERIFY(window->close());
        } else {
            if (path == QStringLiteral("图形按钮"))
                child<QTabWidget>("高级选择夹1")->setCurrentIndex(0);
            QTest::mouseClick(child<GraphicButton>(qPrintable(path)), Qt::LeftButton);
        }
        QCOMPARE(fixture->exit.quitCount, 1);
        QVERIFY(fixture->messages.requests.isEmpty());
        // Every path ends with no file current; the category view is then reopened to count what
        // it kept.
        QVERIFY(context.database.currentPath().isEmpty());
        QVERIFY(context.database.open(categoryView, QString()));
        context.database.makeCurrent(categoryView);
        QCOMPARE(context.database.recordCount(), emptiesCategoryView ? 0 : 1);
        // Closes the reopened file so the fixture is torn down with nothing open.
        context.database.closeAll();
    }

    // "播放MP3" hands the chosen file to the desktop's opener, which plays it
    // in the default music player; what is missing is named.
    void musicPlaysThroughTheDesktopOpener_data()
    {
        // `installed` is what the fake launcher reports as present; an empty `chosen` is a
        // cancelled file choice; `starts` is the launcher's start result.
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<QStringList>("started");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("played") << QStringList{"xdg-open"} << "/music/歌.mp3" << true
                                << QStringList{"xdg-open /music/歌.mp3"} << QStringList{};
        QTest::newRow("choice cancelled") << QStringList{"xdg-open"} << "" << true << QStringList{} << QStringList{};
        QTest::newRow("no opener") << QStringList{} << "/music/歌.mp3" << true << QStringList{}
                                   << QStringList{"没有找到打开音乐文件的程序，请安装软件包 xdg-utils 后再试。"};
        QTest::newRow("opener fails") << QStringList{"xdg-open"} << "/music/歌.mp3" << false
                                      << QStringList{"xdg-open /music/歌.mp3"}
                                      << QStringList{"无法播放“/music/歌.mp3”：打开音乐文件的程序没有启动。"};
    }

    void musicPlaysThroughTheDesktopOpener()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, chosen);
        QFETCH(bool, starts);
        QFETCH(QStringList, started);
        QFETCH(QStringList, messages);
        fixture->launcher.existing = installed;
        fixture->launcher.startResult = starts;
        fixture->files.answers.enqueue(chosen);
        QTest::mouseClick(child<SelectMenu>("选择菜单")->itemButton(6, 3), Qt::LeftButton);
        QCOMPARE(fixture->launcher.started, started);
        QCOMPARE(fixture->messages.texts(), messages);
        // The fake file dialog records each request as mode, caption and filter joined by "|";
        // this is checked only when an opener exists.
        if (!installed.isEmpty())
            QCOMPARE(fixture->files.requests, QStringList{"open|选择要播放的音乐|MP3 音乐 (*.mp3)"});
    }

    void diaryFontAppliedOnlyWhenConfirmed_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }

    void diaryFontAppliedOnlyWhenConfirmed()
    {
        QFETCH(bool, confirmed);
        // Every style flag is set, so each one must carry over to the editor.
        QFont chosen(QStringLiteral("WenQuanYi Micro Hei"), 15);
        chosen.setBold(true);
        chosen.setItalic(true);
        chosen.setUnderline(true);
        chosen.setStrikeOut(true);
        // The fake font dialog answers with the confirmation flag and this font.
        fixture->fonts.answer = {confirmed, chosen};
        // Opens the diary group first so its item 4 is showing.
        QTest::mouseClick(child<SelectMenu>("选择菜单")->groupButton(4), Qt::LeftButton);
        const QFont before = child<QPlainTextEdit>("日记显示编辑框")->font();
        QTest::mouseClick(child<SelectMenu>("选择菜单")->itemButton(4, 4), Qt::LeftButton);
        // The dialog is offered once whether or not it is confirmed; a cancel must leave the font
        // unchanged.
        QCOMPARE(fixture->fonts.offered.size(), 1);
        const QFont applied = child<QPlainTextEdit>("日记显示编辑框")->font();
        if (!confirmed) {
            QCOMPARE(applied, before);
            return;
        }
        QCOMPARE(applied.family(), chosen.family());
        QCOMPARE(applied.pointSize(), 15);
        QVERIFY(applied.bold() && applied.italic() && applied.underline() && applied.strikeOut());
    }

private:
    template <typename T>
    T *child(const char *name) const
    {
        // Looks up a named control of type T in the main window.
        return qm::test::control<T>(window, name);
    }
    QLabel *label(const char *name) const { return child<QLabel>(name); }

    std::unique_ptr<ShellFixture> fixture;
    // QPointer reads null once the window is deleted, which `cleanup` relies on.
    QPointer<MainWindow> window;
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
