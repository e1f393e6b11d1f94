/*
 * Builds the program's main window, a fixed-size skinned frame with a title line, a clock line,
 * minimise and close buttons, a side menu, seven tab pages and a scrolling welcome strip.
 * MainWindow::open builds the window and then runs the login test; only if the test passes does it
 * show the contact card, start the clock and give birthday reminders. Menu groups and tabs match
 * by index: clicking a group selects the tab with that index, and changing tabs opens the group
 * with the same index. Menu items run through menuCommands_, which each page binds and the window
 * binds for group 6. Each tab change resets the views gathered by tabViews and shows the first
 * contact again.
 */
#include "app/main_window.h"

#include "contacts/add_page.h"
#include "contacts/birthday_calendar_commands.h"
#include "contacts/birthday_reminder.h"
#include "contacts/birthday_reminder_window.h"
#include "contacts/contact_display.h"
#include "contacts/find_page.h"
#include "contacts/print_page.h"
#include "diary/diary_page.h"
#include "journal/journal_page.h"
#include "mail/mail_page.h"
#include "names/calendar_window.h"
#include "names/name_window.h"
#include "mail/send_window.h"
#include "platform/widgets/canvas.h"
#include "platform/widgets/graphic_button.h"
#include "platform/widgets/keyboard_access.h"
#include "platform/widgets/select_menu.h"
#include "platform/widgets/theme.h"
#include "platform/widgets/transparent_label.h"
#include "shell/app_context.h"
#include "shell/backup_window.h"
#include "shell/clock_window.h"
#include "shell/date_texts.h"
#include "shell/login.h"
#include "shell/music_player.h"
#include "shell/password_change_window.h"
#include "shell/program_end.h"
#include "shell/shell_files.h"
#include "shell/start_page.h"
#include "shell/title_text.h"
#include "shell/welcome_marquee.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTimer>

namespace qm {

namespace {

// header and items are UTF-8 literals; buildMenu converts them with QString::fromUtf8.
struct MenuGroup {
    const char *header;
    QList<const char *> items;
};

// The side menu, group by group; a group's index is the tab it selects.
const QList<MenuGroup> &menuGroups()
{
    // The order is part of the contract: a group's position must equal its tab's position in
    // buildTabs, and bindShellCommands binds items by position in the last group, e.g. (6, 3) is
    // "播放MP3" and (6, 5) is "姓名分析".
    static const QList<MenuGroup> groups = {
        {"查找好友", {"上一位", "下一位", "删\u3000除", "修\u3000改", "导入联系人", "导出联系人", "导出此人", "导出生日日历"}},
        {"加入好友", {"增加像片"}},
        {"全部打印", {"读入数据", "预览打印"}},
        {"电了邮件", {"接收邮件", "写发邮件"}},
        {"电子日记本", {"写日记(修改\uFF09", "全部日记", "打印", "删除", "字体选择"}},
        {"收支流水帐", {"记帐", "打印", "改帐", "图表", "导出本月", "导出全年"}},
        {"启动界面", {"备份\\恢复", "日历", "时钟", "播放MP3", "修改密码", "姓名分析", "生日提醒"}},
    };
    return groups;
}

// Index of the last group, "启动界面". buildMenu opens it at start, and clicking it also closes the
// database.
constexpr int startGroup = 6;

// Placeholders: %1 is the edge colour, %2 the paper of the pane and the selected tab, %3 the shade
// of the other tabs, %4 and %5 their ink, %6 the hover colour.
QString frameStyle()
{
    return QStringLiteral(
               "QTabWidget::pane { border: 1px solid %1; border-radius: 4px; background: %2; top: -1px; }"
               "QTabBar::tab { background: %3; color: %4; border: 1px solid %1; border-bottom: none;"
               " border-top-left-radius: 5px; border-top-right-radius: 5px; padding: 3px 6px; margin-right: 1px; }"
               "QTabBar::tab:selected { background: %2; color: %5; font-weight: bold; }"
               "QTabBar::tab:hover:!selected { background: %6; }")
        .arg(theme::paperEdge().name(), theme::paper().name(), theme::paperShade().name(), theme::inkSoft().name(),
             theme::ink().name(), theme::accentSoft().name());
}

}  // namespace

// The window is built before the login test, so a failed test deletes it and returns nullptr,
// which callers must check. The clock timer starts only here, once login has passed, and birthday
// reminders come after the window is shown so they can use it as their parent.
MainWindow *MainWindow::open(AppContext &context, const QString &password)
{
    auto *window = new MainWindow(context);
    if (!runLoginTest(context, password)) {
        delete window;
        return nullptr;
    }
    window->displayContact();  // the card shows the contact the title names
    window->clockTimer_->start(1000);
    window->show();
    remindBirthdaysAtLogin(context, window);
    return window;
}

// Whether Tab can move the focus to widget, a control of window.
bool MainWindow::focusNextPrevChild(bool next)
{
    QWidget *page = tabs_->currentWidget();
    // Only forward moves that start inside the current page are redirected; backward moves and
    // moves from the frame keep the base class's chain.
    const bool fromPage = next && page && focusWidget() && page->isAncestorOf(focusWidget());
    const bool moved = SkinnedWindow::focusNextPrevChild(next);
    // The chain runs on into the hidden pages and the frame; leaving the
    // page forward lands on the side menu's first group instead.
    if (fromPage && focusWidget() && !page->isAncestorOf(focusWidget()))
        menu_->groupButton(0)->setFocus(Qt::TabFocusReason);
    // Returns the base result even when the focus was then sent to the menu.
    return moved;
}

// The children are created with this as their parent, so Qt owns them, and WA_DeleteOnClose
// deletes the whole window on close. buildTabs must run before bindShellCommands, because that
// step reads findPage_->sendMailButton().
MainWindow::MainWindow(AppContext &context)
    : context_(context),
      title_(new TransparentLabel(this)),
      clockLine_(new QLabel(this)),
      minimiseButton_(new GraphicButton(GraphicButton::Glyph::Minimise, this)),
      closeButton_(new GraphicButton(GraphicButton::Glyph::Close, this)),
      menu_(new SelectMenu(this)),
      tabs_(new QTabWidget(this)),
      strip_(new Canvas(this)),
      stripBackground_(new Canvas(this)),
      clockTimer_(new QTimer(this)),
      marqueeTimer_(new QTimer(this))
{
    setObjectName(QStringLiteral("主窗口"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(674, 482);
    move(200, 100);
    applySkin(context.folders.shipped, QStringLiteral("main"), true);
    buildFrame();
    buildMenu();
    buildTabs();
    bindShellCommands();
    makeKeyboardAccessible(this);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildFrame()
{
    title_->setObjectName(QStringLiteral("透明标签2"));
    title_->setGeometry(14, 3, 368, 18);
    title_->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(theme::paper().name()));

    clockLine_->setObjectName(QStringLiteral("标签38"));
    clockLine_->setGeometry(440, 3, 178, 18);
    clockLine_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    clockLine_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::paper().name()));

    minimiseButton_->setObjectName(QStringLiteral("图形按钮2"));
    minimiseButton_->setGeometry(630, 4, 16, 16);
    connect(minimiseButton_, &GraphicButton::clicked, this, &QWidget::showMinimized);
    closeButton_->setObjectName(QStringLiteral("图形按钮1"));
    closeButton_->setGeometry(652, 4, 16, 16);
    // ending_ is set before endProgram, so if the program's end then closes the window, closeEvent
    // does not run the category-emptying end a second time.
    connect(closeButton_, &GraphicButton::clicked, this, [this] {
        ending_ = true;
        endProgram(context_);
    });

    strip_->setObjectName(QStringLiteral("显示画板"));
    // The strip's background is the same rectangle cut out of the skin picture, so the strip
    // matches the frame behind it.
    const QRect stripArea(92, 461, 578, 18);
    strip_->setGeometry(stripArea);
    strip_->setSurfaceSize(stripArea.size());
    strip_->setBackground(theme::paperShade(), backgroundPicture().copy(stripArea));
    strip_->setTextColor(theme::inkSoft());
    stripBackground_->setObjectName(QStringLiteral("保存画板"));
    stripBackground_->hide();
    // The marquee draws on strip_ and also gets the hidden stripBackground_ canvas.
    marquee_ = std::make_unique<WelcomeMarquee>(*strip_, *stripBackground_, WelcomeMarquee::welcomeText());

    clockTimer_->setObjectName(QStringLiteral("时钟1"));
    // The interval is set here, but the clock starts only in open, after login; the marquee timer,
    // by contrast, starts at once.
    clockTimer_->setInterval(1000);
    connect(clockTimer_, &QTimer::timeout, this, &MainWindow::tickClock);
    marqueeTimer_->setObjectName(QStringLiteral("显示时钟"));
    connect(marqueeTimer_, &QTimer::timeout, this, [this] { marquee_->tick(); });
    marqueeTimer_->start(1000);
}

void MainWindow::buildMenu()
{
    menu_->setObjectName(QStringLiteral("选择菜单"));
    menu_->setGeometry(3, 24, 83, 456);
    for (const MenuGroup &group : menuGroups()) {
        // addGroup returns the new group's index, and that index is where the group's items are
        // added.
        const int index = menu_->addGroup(QString::fromUtf8(group.header));
        for (const char *item : group.items)
            menu_->addItem(index, QString::fromUtf8(item));
    }
    // The menu opens on the start group to match the tab the window first shows.
    menu_->openGroup(startGroup);
    connect(menu_, &SelectMenu::groupClicked, this, &MainWindow::onGroupClicked);
    connect(menu_, &SelectMenu::itemClicked, this,
            [this](int group, int item) { menuCommands_.run(group, item); });
}

void MainWindow::buildTabs()
{
    tabs_->setObjectName(QStringLiteral("高级选择夹1"));
    tabs_->setGeometry(90, 24, 580, 436);
    tabs_->setStyleSheet(frameStyle());
    findPage_ = new FindPage(context_, *this);
    addPage_ = new AddPage(context_, *this);
    printPage_ = new PrintPage(context_, *this);
    mailPage_ = new MailPage(context_, *this);
    diaryPage_ = new DiaryPage(context_, *this);
    journalPage_ = new JournalPage(context_, *this);
    startPage_ = new StartPage(context_, *this);
    tabs_->addTab(findPage_, QStringLiteral("查找好友"));
    tabs_->addTab(addPage_, QStringLiteral("加入好友"));
    tabs_->addTab(printPage_, QStringLiteral("全部/打印"));
    tabs_->addTab(mailPage_, QStringLiteral("收发电子邮件"));
    tabs_->addTab(diaryPage_, QStringLiteral("我的电子日记本"));
    tabs_->addTab(journalPage_, QStringLiteral("我的收支流水帐"));
    tabs_->addTab(startPage_, QStringLiteral("启动界面"));
    for (int index = 0; index < tabs_->count(); ++index)
        static_cast<TabPage *>(tabs_->widget(index))->bindMenuCommands(menuCommands_);
    // The window opens on the start tab; only later changes reset the views.
    tabs_->setCurrentIndex(StartTab);
    connect(tabs_, &QTabWidget::currentChanged, this, &MainWindow::onTabChanged);
}

void MainWindow::bindShellCommands()
{
    // Calendar: it marks the contacts' birthdays and offers to export them, using the contact list
    // taken when the menu item is clicked.
    menuCommands_.bind(6, 1, [this] {
        auto *calendar = new CalendarWindow(context_, this);
        const QList<NamedBirthText> contacts = contactBirthTexts(context_);
        calendar->markDays(birthdayDayNotes(contacts));
        calendar->offerBirthdayExport(
            [this, contacts](QWidget *window) { exportBirthdayCalendar(context_, window, contacts); });
        calendar->show();
    });
    menuCommands_.bind(6, 2, [this] { openClockWindow(); });
    menuCommands_.bind(6, 3, [this] { playMusic(context_, this); });
    menuCommands_.bind(6, 0, [this] {
        auto *backup = new BackupWindow(context_, this);
        connect(backup, &BackupWindow::restored, this, &MainWindow::refreshTitle);
        backup->show();
    });
    menuCommands_.bind(6, 4, [this] { (new PasswordChangeWindow(context_, this))->show(); });
    menuCommands_.bind(6, 5, [this] { (new NameWindow(context_, this))->show(); });
    menuCommands_.bind(6, 6, [this] { openBirthdayReminder(context_, this); });
    // The find tab's "发信" writes to the contact it shows.
    connect(findPage_->sendMailButton(), &QPushButton::clicked, this, [this] { openSendWindow(context_, *this); });
}

// Collects the widgets and sources of every page that resetTabViews empties on a tab change.
TabViews MainWindow::tabViews() const
{
    TabViews views;
    views.cumulativeBalance = journalPage_->cumulativeBalance();
    views.contactPhoto = findPage_->photo();
    views.categoryBox = findPage_->categoryBox();
    views.contactGridSource = printPage_->contactSource();
    views.cardSource = findPage_->cardSource();
    views.journalSource = journalPage_->journalSource();
    views.journalGrid = journalPage_->journalGrid();
    views.mailList = mailPage_->mailList();
    views.searchResults = findPage_->searchResults();
    views.diaryList = diaryPage_->diaryList();
    views.mailText = mailPage_->mailText();
    views.diaryText = diaryPage_->diaryText();
    views.pop3User = mailPage_->userName();
    views.pop3Password = mailPage_->password();
    return views;
}

QString MainWindow::selectedTabCaption() const
{
    return tabs_->tabText(tabs_->currentIndex());
}

void MainWindow::refreshTitle()
{
    // The title combines the current record number, the contact count and the caption of the
    // selected tab.
    title_->setText(titleText(context_.database.recordNumber(), context_.contactCount, selectedTabCaption()));
}

void MainWindow::displayContact()
{
    qm::displayContact(context_, *findPage_, *this);
}

void MainWindow::endEmptyingCategoryView()
{
    ending_ = true;
    endProgramEmptyingCategoryView(context_);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A close that did not come through the close button still ends the program through the
    // category-emptying path, which sets ending_; the event is accepted either way.
    if (!ending_)
        endEmptyingCategoryView();
    event->accept();
}

void MainWindow::onTabChanged()
{
    // Keeps the side menu in step when the tab changes other than through a menu click.
    menu_->openGroup(tabs_->currentIndex());
    resetTabViews(context_, tabViews());
    mailPage_->showStoredMail();
    // The reset emptied the photo and closed the files: the card and the
    // title start again at the first contact. The other tabs open what they
    // need themselves, so that no contact is taken for theirs.
    displayFirstContactOf(context_, *this, contactFilePath(context_));
    // Tabs after the print tab do not use the contact files, so the files that
    // displayFirstContactOf opened are closed again.
    if (tabs_->currentIndex() > PrintTab)
        context_.database.closeAll();
}

void MainWindow::onGroupClicked(int group)
{
    tabs_->setCurrentIndex(group);
    // QTabWidget sends currentChanged only when the index actually changes, so a click on the
    // start group while already on that tab still closes the database through this line.
    if (group == startGroup)
        context_.database.closeAll();
}

void MainWindow::tickClock()
{
    const Clock &clock = *context_.services.clock;
    clockLine_->setText(timeText(clock.now()) + QLatin1Char(' ') + weekdayText(clock.now()));
}

void MainWindow::openClockWindow()
{
    // A single clock window is created on first use and then reused; raise and activateWindow
    // bring it to the front even when it is already open.
    if (!clockWindow_)
        clockWindow_ = new ClockWindow(context_, this);
    clockWindow_->show();
    clockWindow_->raise();
    clockWindow_->activateWindow();
}

}  // namespace qm
