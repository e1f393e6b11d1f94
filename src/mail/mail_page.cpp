#include "mail/mail_page.h"

#include "mail/send_window.h"
#include "platform/widgets/report_list.h"
#include "shell/app_context.h"
#include "shell/menu_dispatch.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace qm {

namespace {

constexpr int mailGroup = 3;
constexpr int writeItem = 1;

}  // namespace

MailPage::MailPage(AppContext &context, ShellFrame &frame, QWidget *parent)
    : TabPage(context, frame, parent),
      userName_(new QLineEdit(this)),
      password_(new QLineEdit(this)),
      mailList_(new ReportList(this)),
      mailText_(new QPlainTextEdit(this)),
      writeButton_(new QPushButton(QStringLiteral("写发邮件"), this))
{
    auto *userCaption = new QLabel(QStringLiteral("用户名："), this);
    userCaption->setGeometry(8, 44, 56, 20);
    userName_->setObjectName(QStringLiteral("用户名1"));
    userName_->setGeometry(64, 42, 130, 22);
    auto *passwordCaption = new QLabel(QStringLiteral("密码："), this);
    passwordCaption->setGeometry(206, 44, 44, 20);
    password_->setObjectName(QStringLiteral("密码1"));
    password_->setGeometry(250, 42, 130, 22);

    mailList_->setObjectName(QStringLiteral("超级列表框"));
    mailList_->setColumns({{QStringLiteral("发件人"), 90}, {QStringLiteral("主题"), 100},
                           {QStringLiteral("日期"), 85}, {QStringLiteral("发件人地址"), 80},
                           {QStringLiteral("回复地址"), 100}, {QStringLiteral("邮件大小"), 80},
                           {QStringLiteral("附件个数"), 80}, {QStringLiteral("序号"), 200}, {QString(), 50}});
    mailList_->setGeometry(4, 72, 570, 170);

    mailText_->setObjectName(QStringLiteral("邮件内容编辑框1"));
    mailText_->setReadOnly(true);
    mailText_->setGeometry(4, 248, 570, 156);

    // The side menu's "写发邮件" on a button of its own, kept hidden.
    writeButton_->setObjectName(QStringLiteral("按钮7"));
    writeButton_->hide();
    connect(writeButton_, &QPushButton::clicked, this, [this] { writeMail(); });
}

void MailPage::bindMenuCommands(MenuDispatch &commands)
{
    commands.bind(mailGroup, writeItem, [this] { writeMail(); });
}

void MailPage::writeMail()
{
    mailList_->removeAllRows();
    mailText_->clear();
    context_.selectedMessage = 0;
    openSendWindow(context_, frame_);
}

}  // namespace qm
