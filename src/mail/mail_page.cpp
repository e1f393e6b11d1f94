/*
 * Builds the mail tab's widgets and wires them to a MailboxView, which does the mail work. The
 * constructor lays out the POP3 account fields, the mail list, the message text and a hidden
 * progress bar at fixed positions. It then passes those widgets, and the buttons that act on a
 * chosen message, to the MailboxView and connects each button to one of its slots.
 * bindMenuCommands routes two side-menu items to the same actions, and showStoredMail refreshes
 * the list and the saved server and port.
 */
#include "mail/mail_page.h"

#include "mail/mail_settings.h"
#include "mail/mailbox_view.h"
#include "mail/send_window.h"
#include "platform/widgets/report_list.h"
#include "shell/app_context.h"
#include "shell/menu_dispatch.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

namespace qm {

namespace {

// The menu group and items that bindMenuCommands binds.
constexpr int mailGroup = 3;
constexpr int receiveItem = 0;
constexpr int writeItem = 1;

// Public providers' POP3 servers, and a start for the user to finish.
const char *const presetServers[] = {"pop.163.com", "pop.126.com", "pop.qq.com", "pop.sina.com", "pop.sohu.com",
                                     "pop3.aliyun.com", "pop.gmail.com", "pop."};

}  // namespace

MailPage::MailPage(AppContext &context, ShellFrame &frame, QWidget *parent)
    : TabPage(context, frame, parent),
      server_(new QComboBox(this)),
      port_(new QComboBox(this)),
      userName_(new QLineEdit(this)),
      password_(new QLineEdit(this)),
      mailList_(new ReportList(this)),
      mailText_(new QPlainTextEdit(this)),
      bar_(new QProgressBar(this)),
      writeButton_(new QPushButton(QStringLiteral("写发邮件"), this))
{
    auto *serverCaption = new QLabel(QStringLiteral("选择POP3邮件服务器:"), this);
    serverCaption->setGeometry(8, 12, 130, 20);
    server_->setObjectName(QStringLiteral("组合框2"));
    // Editable, so a server outside the presets, such as one completing the last "pop." entry, can
    // be typed.
    server_->setEditable(true);
    for (const char *name : presetServers)
        server_->addItem(QString::fromUtf8(name));
    server_->setGeometry(138, 10, 160, 22);
    auto *portCaption = new QLabel(QStringLiteral("端口输入："), this);
    portCaption->setGeometry(310, 12, 70, 20);
    port_->setObjectName(QStringLiteral("组合框1"));
    port_->setEditable(true);
    // 110 is the standard POP3 port and 995 is POP3 over TLS.
    port_->addItems({QStringLiteral("110"), QStringLiteral("995")});
    port_->setGeometry(380, 10, 70, 22);

    auto *userCaption = new QLabel(QStringLiteral("用户名："), this);
    userCaption->setGeometry(8, 44, 56, 20);
    userName_->setObjectName(QStringLiteral("用户名1"));
    userName_->setGeometry(64, 42, 130, 22);
    auto *passwordCaption = new QLabel(QStringLiteral("密码："), this);
    passwordCaption->setGeometry(206, 44, 44, 20);
    password_->setObjectName(QStringLiteral("密码1"));
    password_->setEchoMode(QLineEdit::Password);
    password_->setGeometry(250, 42, 130, 22);

    mailList_->setObjectName(QStringLiteral("超级列表框"));
    // The first eight columns take messageRowCells' cells in the same order; the ninth is
    // untitled.
    mailList_->setColumns({{QStringLiteral("发件人"), 90}, {QStringLiteral("主题"), 100},
                           {QStringLiteral("日期"), 85}, {QStringLiteral("发件人地址"), 80},
                           {QStringLiteral("回复地址"), 100}, {QStringLiteral("邮件大小"), 80},
                           {QStringLiteral("附件个数"), 80}, {QStringLiteral("序号"), 200}, {QString(), 50}});
    // Extended selection lets several rows be chosen at once with Shift and Ctrl.
    mailList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    mailList_->setGeometry(4, 72, 570, 170);
    mailList_->setAccessibleName(QStringLiteral("邮件列表"));

    mailText_->setObjectName(QStringLiteral("邮件内容编辑框1"));
    mailText_->setReadOnly(true);
    mailText_->setGeometry(4, 248, 570, 128);
    mailText_->setAccessibleName(QStringLiteral("邮件正文"));

    bar_->setObjectName(QStringLiteral("接收进度条"));
    // The bar overlaps the bottom of the mail list and starts hidden.
    bar_->setGeometry(4, 226, 570, 16);
    bar_->setTextVisible(false);
    bar_->hide();

    QPushButton *save = addButton("按钮6", "保存用户名和密码", {392, 41, 120, 24});
    // The '&' makes the following letter the button's Alt shortcut, here Alt+M.
    QPushButton *receive = addButton("接收邮件", "&M 接收邮件", {4, 382, 100, 26});
    QPushButton *remove = addButton("删除按钮1", "删除邮件", {108, 382, 80, 26});
    QPushButton *html = addButton("超文本", "超文本", {192, 382, 70, 26});
    QPushButton *attachments = addButton("查看附件按钮", "&N 查看附件", {266, 382, 90, 26});
    QPushButton *exportButton = addButton("按钮8", "导出邮件", {360, 382, 80, 26});
    QPushButton *reply = addButton("回复按钮", "回复", {444, 382, 60, 26});
    QPushButton *forward = addButton("转发按钮", "转发", {508, 382, 60, 26});
    // The view gets the account fields, the bar, the list and the text, together with the five
    // buttons that act on a chosen message.
    mailbox_ = new MailboxView(context, frame,
                               {server_, port_, userName_, password_, bar_, mailList_, mailText_,
                                {remove, html, attachments, reply, forward}},
                               this);
    connect(save, &QPushButton::clicked, mailbox_, &MailboxView::saveAccount);
    connect(receive, &QPushButton::clicked, mailbox_, &MailboxView::receive);
    connect(remove, &QPushButton::clicked, mailbox_, &MailboxView::deleteSelected);
    connect(html, &QPushButton::clicked, mailbox_, &MailboxView::openHtmlView);
    connect(attachments, &QPushButton::clicked, mailbox_, &MailboxView::openAttachments);
    connect(exportButton, &QPushButton::clicked, mailbox_, &MailboxView::exportMessages);
    connect(reply, &QPushButton::clicked, mailbox_, &MailboxView::reply);
    connect(forward, &QPushButton::clicked, mailbox_, &MailboxView::forward);
    // Choosing a row shows that message through the view.
    connect(mailList_, &ReportList::rowChosen, mailbox_, &MailboxView::showChosen);

    // The side menu's "写发邮件" on a button of its own, kept hidden.
    writeButton_->setObjectName(QStringLiteral("按钮7"));
    writeButton_->hide();
    connect(writeButton_, &QPushButton::clicked, this, [this] { writeMail(); });
}

QPushButton *MailPage::addButton(const char *name, const char *caption, const QRect &geometry)
{
    auto *button = new QPushButton(QString::fromUtf8(caption), this);
    button->setObjectName(QString::fromUtf8(name));
    button->setGeometry(geometry);
    return button;
}

void MailPage::bindMenuCommands(MenuDispatch &commands)
{
    // The side menu's two items reach the same code as the receive button and the hidden write
    // button.
    commands.bind(mailGroup, receiveItem, [this] { mailbox_->receive(); });
    commands.bind(mailGroup, writeItem, [this] { writeMail(); });
}

void MailPage::showStoredMail()
{
    mailbox_->showStored();
    // loadMailSettings gives all-empty settings when its file cannot be opened, so neither box is
    // changed then.
    const MailSettings saved = loadMailSettings(context_);
    // A value is shown only when it was saved; an empty one leaves the combo box's current text,
    // which is the first preset at start.
    if (!saved.pop3Server.isEmpty())
        server_->setEditText(saved.pop3Server);
    if (!saved.pop3Port.isEmpty())
        port_->setEditText(saved.pop3Port);
}

void MailPage::writeMail()
{
    openSendWindow(context_, frame_);
}

}  // namespace qm
