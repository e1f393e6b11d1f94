/*
 * Shows the password-change dialog with three masked boxes and runs the change. changePassword
 * first checks that the two new passwords match, then runs changeDataPassword directly while
 * BusySign shows the wait line. Afterwards it reports the result through outcomeText, closes every
 * record file, asks the program to quit and closes the window. outcomeText maps each
 * PasswordChangeResult outcome to the user's message, naming the blocking file or what recovery
 * left where that applies. The window deletes itself once closed.
 */
#include "shell/password_change_window.h"

#include "shell/app_context.h"
#include "shell/password_change.h"
#include "platform/widgets/busy_sign.h"
#include "shell/unfinished_change.h"
#include "platform/widgets/keyboard_access.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm {
namespace {

QString outcomeText(const PasswordChangeResult &result)
{
    switch (result.outcome) {
    case PasswordChangeResult::Changed:
        return QStringLiteral("修改密码成功");
    case PasswordChangeResult::FileNotOpened:
        // The contact file is the proof of the old password.
        if (result.file == loginKeyedFiles().first())
            return QStringLiteral("修改失败");
        return QStringLiteral("修改失败\n数据文件“%1.edb”无法用旧密码打开，所有文件的密码都没有改变。").arg(result.file);
    case PasswordChangeResult::NotWritten:
        return QStringLiteral("修改失败\n新的数据文件无法写入磁盘，所有文件的密码都没有改变。");
    case PasswordChangeResult::Unfinished:
        // stageLeftText describes the files the commit could not move in yet.
        return QStringLiteral("密码修改没有完成：%1。程序下次启动时再试。").arg(stageLeftText(result.left));
    }
    return {};
}

}  // namespace

PasswordChangeWindow::PasswordChangeWindow(AppContext &context, QWidget *parent)
    : QDialog(parent),
      context_(context),
      oldPassword_(new QLineEdit(this)),
      newPassword_(new QLineEdit(this)),
      confirmation_(new QLineEdit(this)),
      changeButton_(new QPushButton(QStringLiteral("确定修改"), this)),
      busyLine_(new QLabel(this))
{
    setObjectName(QStringLiteral("请记住修改的密码"));
    setWindowTitle(QStringLiteral("请记住修改的密码"));
    // Created with new by its caller; accept() at the end of changePassword frees it.
    setAttribute(Qt::WA_DeleteOnClose);
    // Application modal: no other window can be used while the files are re-keyed.
    setWindowModality(Qt::ApplicationModal);
    // Fixed size, because every child is placed at an absolute position in this box.
    setFixedSize(259, 232);
    auto *oldLabel = new QLabel(QStringLiteral("请输入旧密码："), this);
    oldLabel->setGeometry(16, 10, 227, 18);
    oldPassword_->setObjectName(QStringLiteral("编辑框1"));
    oldPassword_->setGeometry(16, 30, 227, 22);
    // Every password is masked: a password is never shown on the screen.
    oldPassword_->setEchoMode(QLineEdit::Password);
    auto *newLabel = new QLabel(QStringLiteral("输入新密码："), this);
    newLabel->setGeometry(16, 62, 227, 18);
    newPassword_->setObjectName(QStringLiteral("密码编辑框"));
    newPassword_->setGeometry(16, 82, 227, 22);
    newPassword_->setEchoMode(QLineEdit::Password);
    // A typo in a password typed once would lock the user out of every file.
    auto *confirmationLabel = new QLabel(QStringLiteral("确认新密码："), this);
    confirmationLabel->setGeometry(16, 114, 227, 18);
    confirmation_->setObjectName(QStringLiteral("确认密码编辑框"));
    confirmation_->setGeometry(16, 134, 227, 22);
    confirmation_->setEchoMode(QLineEdit::Password);
    changeButton_->setObjectName(QStringLiteral("置数据库密码按钮"));
    changeButton_->setGeometry(80, 172, 99, 28);
    connect(changeButton_, &QPushButton::clicked, this, &PasswordChangeWindow::changePassword);
    busyLine_->setObjectName(QStringLiteral("等待提示"));
    busyLine_->setGeometry(16, 206, 227, 18);
    busyLine_->setAlignment(Qt::AlignCenter);
    // Enter in the first two boxes moves focus on. Enter in the third clicks the button, so the
    // keyboard takes the same path as the mouse.
    connect(oldPassword_, &QLineEdit::returnPressed, newPassword_, [this] { newPassword_->setFocus(Qt::TabFocusReason); });
    connect(newPassword_, &QLineEdit::returnPressed, confirmation_, [this] { confirmation_->setFocus(Qt::TabFocusReason); });
    connect(confirmation_, &QLineEdit::returnPressed, changeButton_, &QPushButton::click);
    makeKeyboardAccessible(this);
}

void PasswordChangeWindow::changePassword()
{
    // On a mismatch only the confirmation is cleared and focused; the other boxes keep their text
    // for a second try.
    if (newPassword_->text() != confirmation_->text()) {
        context_.services.messages->show(this, MessageRequest::notice(QStringLiteral("两次输入的新密码不一致")));
        confirmation_->clear();
        confirmation_->setFocus();
        return;
    }
    // The button stays disabled from here on, because the window ends the program whatever the
    // outcome.
    changeButton_->setEnabled(false);
    BusySign busy(busyLine_);
    busy.show(QStringLiteral("正在修改密码…"));
    // changeDataPassword closes every record file itself before it re-keys anything.
    const PasswordChangeResult result = changeDataPassword(
        context_.database, context_.dataFolder(), oldPassword_->text(), newPassword_->text());
    busy.hide();
    context_.services.messages->show(this, MessageRequest::notice(outcomeText(result)));
    // Every record file is closed once more before quitting, whether the change succeeded or not.
    context_.database.closeAll();
    context_.services.exit->quit();
    // Accepting closes the window, which deletes it.
    accept();
}

}  // namespace qm
