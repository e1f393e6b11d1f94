/*
 * Checks keyboard and screen-reader access for every window the program opens. A data table pairs
 * an Opener, which builds a window over a ContactWindow with no contacts, with the expected Tab
 * order and default button, and the same table drives the Tab test and the Escape test.
 * operableControls lists what Tab can reach, spokenName gives the name a screen reader reads, and
 * moveOn presses the key that leaves the focused control. init creates the ContactWindow,
 * showActive keeps any window other than the main one in opened, and cleanup deletes that window
 * before the ContactWindow.
 */
#include "app/password_window.h"
#include "contacts/birthday_reminder_window.h"
#include "contacts/note_viewer.h"
#include "contacts/photo_viewer.h"
#include "diary/diary_editor.h"
#include "diary/diary_search_window.h"
#include "journal/booking_edit_window.h"
#include "journal/journal_chart_window.h"
#include "journal/journal_entry_window.h"
#include "mail/attachment_window.h"
#include "mail/html_view.h"
#include "mail/send_window.h"
#include "names/calendar_window.h"
#include "names/name_window.h"
#include "platform/record_editor.h"
#include "platform/widgets/keyboard_access.h"
#include "platform/widgets/rich_edit_box.h"
#include "shell/backup_window.h"
#include "shell/clock_window.h"
#include "shell/font_settings_window.h"
#include "shell/password_change_window.h"
#include "support/contact_window.h"
#include "support/controls.h"
#include "support/fake_services.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFocusFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <functional>

using namespace qm;
using namespace qm::test;

namespace {

using Opener = std::function<QWidget *(ContactWindow &)>;

}  // namespace

// Declaring the metatype lets an Opener be a column of QTest data.
Q_DECLARE_METATYPE(Opener)

namespace {

// The control that owns the focus widget: a combo or spin box for its line box.
QWidget *controlOf(QWidget *focused)
{
    // A combo box or spin box hands the focus to an inner line box, and the focus then counts as
    // being on the box itself. A null focus widget stays null.
    QWidget *parent = focused ? focused->parentWidget() : nullptr;
    if (qobject_cast<QComboBox *>(parent) || qobject_cast<QAbstractSpinBox *>(parent))
        return parent;
    return focused;
}

QString accessibleName(QWidget *widget)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    // Returns an empty name when the widget has no accessible interface.
    return face ? face->text(QAccessible::Name) : QString();
}

// What a screen reader says a control is: its accessible name; for a combo
// box, whose name on Linux is the text it shows, the caption labelling it.
QString spokenName(QWidget *widget)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    // captionName reduces the label's text as the captionsGiveNames rows show. Only the first
    // label relation is used, and a combo box without one falls back to its own name.
    if (qobject_cast<QComboBox *>(widget)) {
        for (const auto &[label, relation] : face->relations(QAccessible::Label))
            return captionName(label->text(QAccessible::Name));
    }
    return face->text(QAccessible::Name);
}

bool isInput(const QWidget *widget)
{
    // QAbstractScrollArea covers the text boxes and lists, so they too must carry names distinct
    // from the other inputs.
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
           || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractScrollArea *>(widget);
}

// The controls of window that Tab can reach now.
QList<QWidget *> operableControls(QWidget *window)
{
    QList<QWidget *> controls;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        // A control counts when it belongs to this top-level window, is visible and enabled, and
        // takes Tab focus. It must also not be the inner line box of a combo or spin box, and not
        // hand its focus through a proxy to a different control.
        if (widget->window() == window && widget->isVisible() && widget->isEnabled()
            && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && controlOf(widget) == widget
            && (!widget->focusProxy() || controlOf(widget->focusProxy()) == widget))
            controls.append(widget);
    }
    return controls;
}

QWidget *namedControl(QWidget *window, const QString &name)
{
    // The first match in child order wins, so a name shared by two controls finds only one of
    // them.
    for (QWidget *control : operableControls(window)) {
        if (spokenName(control) == name)
            return control;
    }
    return nullptr;
}

// Presses the key that moves on from the focused control: Tab, or Ctrl+Tab
// in a box that keeps Tab as text.
void moveOn()
{
    QWidget *focused = QApplication::focusWidget();
    const auto *box = qobject_cast<QTextEdit *>(focused);
    // A QPlainTextEdit is not a QTextEdit, so it always gets a plain Tab; a QTextEdit that keeps
    // Tab as text gets Ctrl+Tab.
    QTest::keyClick(focused, Qt::Key_Tab, box && !box->tabChangesFocus() ? Qt::ControlModifier : Qt::NoModifier);
}

// A ring is shown around the focused control.
bool focusRingAround(QWidget *control)
{
    QWidget *focused = QApplication::focusWidget();
    // The first visible ring that tracks the focus widget or its owning control decides the
    // result; its geometry must cover that widget's geometry.
    for (QFocusFrame *ring : focused->window()->findChildren<QFocusFrame *>()) {
        if (ring->isVisible() && (ring->widget() == focused || ring->widget() == control))
            return ring->geometry().contains(ring->widget()->geometry());
    }
    return false;
}

}  // namespace

class KeyboardAccessTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // Each test starts from a new ContactWindow with an empty contact list, which must have
        // opened its files.
        app = std::make_unique<ContactWindow>(QList<Contact>{});
        QVERIFY(app->isOpen());
    }
    void cleanup()
    {
        // opened is null once its window is gone, and deleting null does nothing. The opened
        // window is deleted before the ContactWindow it belongs to.
        delete opened.data();
        app.reset();
    }

    void everyWindowIsNamedAndTabbedInReadingOrder_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::addColumn<QStringList>("tabOrder");
        QTest::addColumn<QString>("defaultButton");

        // A tab row selects the tab and returns the main window itself, which showActive does not
        // put into opened.
        const auto tab = [](MainWindow::Tab tab) {
            return Opener([tab](ContactWindow &app) {
                app.selectTab(tab);
                return app.window.data();
            });
        };
        // The frame, then the start tab's menu items and the tabs; on the
        // other tabs, the page's controls.
        QTest::newRow("main window, start tab")
            << tab(MainWindow::StartTab)
            << QStringList{"最小化", "关闭", "查找好友", "加入好友", "全部打印", "电了邮件", "电子日记本",
                           "收支流水帐", "启动界面", "备份\\恢复", "日历", "时钟", "播放MP3", "修改密码",
                           "姓名分析", "生日提醒", "启动界面"}
            << QString();
        QTest::newRow("main window, find tab")
            << tab(MainWindow::FindTab)
            << QStringList{"查询类别", "输入姓或姓名", "V 查  询", "退出程序", "查看备注", "A.上一位",
                           "Z.下一位", "P 打印", "B.给他发送邮件", "K 分类\\姓查寻", "查看照片", "查找结果"}
            << QString();
        QTest::newRow("main window, add tab")
            << tab(MainWindow::AddTab)
            << QStringList{"姓名", "网名", "性别", "出生年月", "电话", "邮编", "QQ号码", "工作单位", "家庭地址",
                           "电子邮件", "主页", "选择类别", "职业、兴趣与爱好、备注", "确   定"}
            << QString();
        QTest::newRow("main window, print tab")
            << tab(MainWindow::PrintTab) << QStringList{"联系人表格"} << QString();
        QTest::newRow("main window, mail tab")
            << tab(MainWindow::MailTab)
            << QStringList{"选择POP3邮件服务器", "端口输入", "用户名", "密码", "保存用户名和密码", "邮件列表", "邮件正文"}
            << QString();
        QTest::newRow("main window, diary tab")
            << tab(MainWindow::DiaryTab) << QStringList{"查询日期", "按日期查寻", "搜索日记内容", "搜索日记", "日记列表", "日记正文"}
            << QString();
        QTest::newRow("main window, journal tab")
            << tab(MainWindow::JournalTab)
            << QStringList{"月份", "月收支查询", "累计查询", "删除月记录", "清空累计", "显示比例", "收支表"}
            << QString();

        // Besides the name window, this is the only row with a default button; its expected name
        // is the same text as its last Tab stop.
        QTest::newRow("password window")
            << Opener([](ContactWindow &app) { return new PasswordWindow(app.context); })
            << QStringList{"关闭", "输入密码", "按钮"} << QString("按钮");
        QTest::newRow("diary editor")
            << Opener([](ContactWindow &app) { return DiaryEditor::open(app.context, *app.window); })
            << QStringList{"关闭", "标题", "打开文本", "日记正文", "设置字体", "撤消", "剪切", "复制", "粘贴",
                           "全选", "打印", "日记日期", "修改查询", "保  存"}
            << QString();
        QTest::newRow("journal entry window")
            << Opener([](ContactWindow &app) { return new JournalEntryWindow(app.context, app.window); })
            << QStringList{"关闭", "必须点击或选择时间", "本日收入", "本日支出", "摘要", "确定", "计算器"}
            << QString();
        QTest::newRow("booking edit window")
            << Opener([](ContactWindow &app) { return new BookingEditWindow(app.context, 12, app.window); })
            << QStringList{"关闭", "帐目列表", "日期", "本日收入", "本日支出", "摘要", "修改", "删除"} << QString();
        QTest::newRow("journal chart")
            << Opener([](ContactWindow &app) { return new JournalChartWindow(app.context, app.window); })
            << QStringList{"全年", "打印", "保存图片", "关闭", "收支图表"} << QString();
        QTest::newRow("birthday reminder")
            << Opener([](ContactWindow &app) {
                   const UpcomingBirthday birthday{QString("张三"), QDate(2026, 12, 17), QString("冬月初九"), 3, 36};
                   return new BirthdayReminderWindow(app.context, {birthday}, app.window);
               })
            << QStringList{"关闭", "生日列表", "登录时提醒"} << QString();
        QTest::newRow("diary search")
            << Opener([](ContactWindow &app) { return new DiarySearchWindow(QString("雨天"), {}, app.window); })
            << QStringList{"关闭", "搜索结果"} << QString();
        QTest::newRow("clock window")
            << Opener([](ContactWindow &app) { return new ClockWindow(app.context, app.window); })
            << QStringList{"关闭", "停止动画"} << QString();
        QTest::newRow("send window")
            << Opener([](ContactWindow &app) { return new SendWindow(app.context, *app.window); })
            << QStringList{"SMTP邮件服务器地址", "端口", "用户名", "密码", "用户名和密码保存", "收信人邮件地址",
                           "抄送邮件地址", "暗送邮件地址", "发信人邮件地址", "邮件标题", "邮件内容", "添加附件",
                           "清除附件", "发送邮件", "发送邮件操作"}
            << QString();
        QTest::newRow("attachment window")
            << Opener([](ContactWindow &app) { return new AttachmentWindow(app.context, 1, app.window); })
            << QStringList{"附件列表", "保存附件", "返回收件箱"} << QString();
        QTest::newRow("html view")
            << Opener([](ContactWindow &app) { return new HtmlViewWindow(app.context, 1, app.window); })
            << QStringList{"邮件内容"} << QString();
        QTest::newRow("font settings")
            << Opener([](ContactWindow &app) {
                   // The font settings window works on a rich edit box, here a hidden one parented
                   // to the main window.
                   auto *box = new RichEditBox(app.window);
                   box->hide();
                   return new FontSettingsWindow(app.context, *box, app.window);
               })
            << QStringList{"字体名称", "默认字体", "字体大小", "纵向偏移", "置字体", "文本颜色"} << QString();
        QTest::newRow("password change")
            << Opener([](ContactWindow &app) { return new PasswordChangeWindow(app.context, app.window); })
            << QStringList{"请输入旧密码", "输入新密码", "确认新密码", "确定修改"} << QString();
        QTest::newRow("backup and restore")
            << Opener([](ContactWindow &app) { return new BackupWindow(app.context, app.window); })
            << QStringList{"备 份", "恢 复", "选择位置…"} << QString();
        QTest::newRow("calendar")
            << Opener([](ContactWindow &app) { return new CalendarWindow(app.context, app.window); })
            << QStringList{"公历农历对照表", "上一年", "上一月", "下一月", "下一年", "今天", "农历月历"} << QString();
        QTest::newRow("name window")
            << Opener([](ContactWindow &app) { return new NameWindow(app.context, app.window); })
            << QStringList{"打开档案", "保存", "打印", "退出", "出生日期", "出生时", "出生分", "出生秒", "四柱",
                           "个人起名", "公司", "姓", "名", "开\u3000\u3000始", "分析报告"}
            << QString("开\u3000\u3000始");
        QTest::newRow("note viewer")
            << Opener([](ContactWindow &app) { return new NoteViewer(app.context, QString("备注"), app.window); })
            << QStringList{"备注"} << QString();
        QTest::newRow("photo viewer")
            << Opener([](ContactWindow &app) { return new PhotoViewer(app.context, app.window); })
            << QStringList{"上一幅", "下一幅"} << QString();
        QTest::newRow("record editor")
            << Opener([](ContactWindow &app) {
                   // The record editor is built over the friend file, so that file must be opened
                   // first.
                   app.context.database.open(app.context.dataPath("friend"), app.context.loginKey);
                   return new RecordEditor(app.context.database, QString("编辑"), app.context.services, {}, app.window);
               })
            << QStringList{"记录表", "首记录", "上一记录", "下一记录", "尾记录", "增加空记录", "删除记录",
                           "读入字节集", "存入文件", "关闭"}
            << QString();
    }

    // Every control Tab reaches carries a name, inputs each their own; Tab
    // from the first control goes through them in reading order, each with
    // the focus ring around it, and back to the first; Enter means a button
    // only where one is the default.
    void everyWindowIsNamedAndTabbedInReadingOrder()
    {
        QFETCH(Opener, open);
        QFETCH(QStringList, tabOrder);
        QFETCH(QString, defaultButton);
        // A window that does not become active makes the test fail here rather than later.
        QWidget *window = showActive(open);
        QVERIFY(window);

        QStringList inputNames;
        for (QWidget *control : operableControls(window)) {
            // Every reachable control needs a non-empty accessible name; the object name
            // identifies the control on failure.
            QVERIFY2(!accessibleName(control).isEmpty(), qPrintable(control->objectName()));
            const QString name = spokenName(control);
            if (isInput(control)) {
                // Input names must be unique so a screen reader can tell two boxes apart; buttons
                // may share a name.
                QVERIFY2(!inputNames.contains(name), qPrintable(name));
                inputNames.append(name);
            }
        }

        QStringList defaults;
        for (QPushButton *button : window->findChildren<QPushButton *>()) {
            if (button->isDefault())
                defaults.append(accessibleName(button));
        }
        // The window must have exactly the listed default button, or none when the row gives an
        // empty name.
        QCOMPARE(defaults, defaultButton.isEmpty() ? QStringList() : QStringList{defaultButton});

        QWidget *first = namedControl(window, tabOrder.first());
        QVERIFY(first);
        // TabFocusReason gives focus as if the control were reached by Tab, so the focus ring
        // appears as it would for a keyboard user.
        first->setFocus(Qt::TabFocusReason);
        QStringList visited = {spokenName(first)};
        QList<QWidget *> reached = {first};
        // 200 presses bound the walk in case the focus never returns to the first control.
        for (int press = 0; press < 200; ++press) {
            QWidget *control = controlOf(QApplication::focusWidget());
            QVERIFY2(focusRingAround(control), qPrintable(spokenName(control)));
            moveOn();
            control = controlOf(QApplication::focusWidget());
            // The cycle ends when the focus comes back to the first control after having left it;
            // a press that keeps the focus on the first control does not end it.
            if (control == first && reached.last() != first)
                break;
            // A date box takes several presses, one for each of its fields.
            if (control != reached.last()) {
                visited.append(spokenName(control));
                reached.append(control);
            }
        }
        // In the main window, Tab runs from the page's last control back to
        // the side menu, through it to the tab bar, and from there into the page.
        if (window == app->window) {
            // The last new control reached before returning to the first must be the tab bar; the
            // names visited are printed on failure.
            QVERIFY2(qobject_cast<QTabBar *>(reached.last()), qPrintable(visited.join(QLatin1String(" | "))));
            QWidget *page = window->findChild<QTabWidget *>("高级选择夹1")->currentWidget();
            // On a page tab, the first control outside the page must be 查找好友, the first side-menu
            // item. The start tab's walk begins in the frame, so it skips this check.
            if (tabOrder.first() != QString("最小化")) {
                const auto leaving = std::find_if(reached.begin(), reached.end(),
                                                  [page](QWidget *control) { return !page->isAncestorOf(control); });
                QVERIFY(leaving != reached.end());
                QCOMPARE(spokenName(*leaving), QString("查找好友"));
            }
            // Names reached after the expected list are not compared.
            visited = visited.mid(0, tabOrder.size());
        }
        QVERIFY2(visited == tabOrder, qPrintable(visited.join(QLatin1String(" | "))));
        // In other windows, every reachable control except a radio button must have been visited.
        if (window != app->window) {
            // Tab reaches one button of a radio group; the arrows the others.
            for (QWidget *control : operableControls(window)) {
                if (!qobject_cast<QRadioButton *>(control))
                    QVERIFY2(reached.contains(control), qPrintable(spokenName(control)));
            }
        }
    }

    // Escape closes every window the program opens, pressed wherever the
    // focus is; in the main window it closes nothing.
    void everyWindowClosesWithEscape_data() { everyWindowIsNamedAndTabbedInReadingOrder_data(); }
    void everyWindowClosesWithEscape()
    {
        QFETCH(Opener, open);
        QFETCH(QStringList, tabOrder);
        QWidget *window = showActive(open);
        QVERIFY(window);
        QWidget *first = namedControl(window, tabOrder.first());
        QVERIFY(first);
        first->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // The main window must survive Escape; the 50 ms wait gives a deferred close the chance to
        // happen.
        if (window == app->window) {
            QTest::qWait(50);
            QVERIFY(app->window->isVisible());
        } else if (qobject_cast<PasswordWindow *>(window)) {
            // Escape in the password window ends the program through the exit service, and
            // RecordingExit counts the call.
            QCOMPARE(static_cast<RecordingExit *>(app->context.services.exit)->quitCount, 1);
        } else {
            // Any other window must end up deleted or hidden, and QTRY keeps checking until it is.
            QTRY_VERIFY(opened.isNull() || !opened->isVisible());
        }
    }

    // Tab leaves a multi-line box and Ctrl+Tab types a tab in it; in the diary
    // editor the two change places.
    void tabMovesOnFromTextBoxesExceptInTheDiary()
    {
        auto *send = new SendWindow(app->context, *app->window);
        // The window is stored in opened so cleanup deletes it if a check fails first.
        opened = send;
        send->show();
        send->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(send));
        auto *body = control<QPlainTextEdit>(send, "邮件内容编辑框");
        body->setFocus();
        // Ctrl+Tab types a tab and keeps the focus in the body.
        QTest::keyClick(body, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(body->toPlainText(), QString("\t"));
        QCOMPARE(QApplication::focusWidget(), body);
        QTest::keyClick(body, Qt::Key_Tab);
        // A plain Tab moves on to the add-attachment button without typing anything.
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("添加附件按钮"));
        QCOMPARE(body->toPlainText(), QString("\t"));
        delete send;

        auto *diary = DiaryEditor::open(app->context, *app->window);
        opened = diary;
        diary->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(diary));
        auto *text = control<QTextEdit>(diary, "超级编辑框1");
        text->setFocus();
        // In the diary text a plain Tab types a tab, and Ctrl+Tab leaves for the font button.
        QTest::keyClick(text, Qt::Key_Tab);
        QCOMPARE(text->toPlainText(), QString("\t"));
        QCOMPARE(QApplication::focusWidget(), text);
        QTest::keyClick(text, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("设置字体"));
        QCOMPARE(text->toPlainText(), QString("\t"));
    }

    // Enter presses the button that has the focus.
    void enterPressesTheFocusedButton()
    {
        auto *attachments = new AttachmentWindow(app->context, 1, app->window);
        opened = attachments;
        attachments->show();
        attachments->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(attachments));
        auto *back = control<QPushButton>(attachments, "返回按钮");
        back->setFocus(Qt::TabFocusReason);
        // Return presses the focused button even though it is not the default, and pressing it
        // closes the window.
        QTest::keyClick(back, Qt::Key_Return);
        QTRY_VERIFY(opened.isNull() || !attachments->isVisible());
    }

    // A label used as a button is pressed with Space once Tab reaches it.
    void labelButtonsArePressedFromTheKeyboard()
    {
        auto *diary = DiaryEditor::open(app->context, *app->window);
        opened = diary;
        diary->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(diary));
        auto *text = control<QTextEdit>(diary, "超级编辑框1");
        text->setPlainText(QString("今天晴"));
        QWidget *selectAll = namedControl(diary, QString("全选"));
        QVERIFY(selectAll);
        selectAll->setFocus(Qt::TabFocusReason);
        // Space on the focused label runs its select-all action on the text box.
        QTest::keyClick(selectAll, Qt::Key_Space);
        QCOMPARE(text->textCursor().selectedText(), QString("今天晴"));
        // The label also reports the Button role, so a screen reader announces it as a button.
        QCOMPARE(QAccessible::queryAccessibleInterface(selectAll)->role(), QAccessible::Button);
    }

    void captionsGiveNames_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("name");
        // These rows show the rules captionName follows. It drops spaces between Chinese
        // characters, ideographic spaces, a final colon of either width and a mnemonic's
        // ampersand. Spaces between Latin words shrink to one, other spaces go, and a caption of
        // only spaces gives an empty name.
        QTest::newRow("spread Chinese") << QString("邮 件 标 题：") << QString("邮件标题");
        QTest::newRow("ideographic spaces") << QString("摘\u3000要：") << QString("摘要");
        QTest::newRow("Latin colon") << QString("密码:") << QString("密码");
        QTest::newRow("Latin words keep a space") << QString("POP3 邮件 server  name:") << QString("POP3邮件server name");
        QTest::newRow("mnemonic") << QString("&V 查  询") << QString("V查询");
        QTest::newRow("nothing but spaces") << QString("   ") << QString();
    }
    void captionsGiveNames()
    {
        QFETCH(QString, caption);
        QFETCH(QString, name);
        QCOMPARE(captionName(caption), name);
    }

private:
    // Opens a window of the table, shows it and waits until it is active;
    // nothing if it does not become active.
    QWidget *showActive(const Opener &open)
    {
        QWidget *window = open(*app);
        // The main window belongs to app and is not put in opened, so cleanup does not delete it
        // twice.
        if (window != app->window)
            opened = window;
        window->show();
        window->activateWindow();
        // Returns null when the window never becomes active.
        return QTest::qWaitForWindowActive(window) ? window : nullptr;
    }

    std::unique_ptr<ContactWindow> app;
    // opened is a QPointer, so it becomes null when the window deletes itself on closing.
    QPointer<QWidget> opened;
};

// QTEST_MAIN is used because every test shows windows.
QTEST_MAIN(KeyboardAccessTest)
#include "keyboard_access_test.moc"
