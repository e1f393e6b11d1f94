/*
 * Builds the small skinned login window and turns the typed password into a call to
 * MainWindow::open. Return in the password box and the default button both reach confirm, which
 * shows a busy line, hands over the text and then closes this window, whatever the login gives.
 * The close button and Escape instead end the program through the context's exit service.
 */
#include "app/password_window.h"

#include "app/main_window.h"
#include "platform/widgets/busy_sign.h"
#include "platform/widgets/escape_close.h"
#include "platform/widgets/graphic_button.h"
#include "platform/widgets/keyboard_access.h"
#include "platform/widgets/theme.h"
#include "platform/widgets/transparent_label.h"
#include "platform/widgets/window_placement.h"
#include "shell/app_context.h"

#include <QLineEdit>
#include <QPushButton>

namespace qm {

PasswordWindow::PasswordWindow(AppContext &context)
    : context_(context),
      passwordEdit_(new QLineEdit(this)),
      confirmButton_(new QPushButton(QStringLiteral("按钮"), this)),
      closeButton_(new GraphicButton(GraphicButton::Glyph::Close, this)),
      busyLine_(new TransparentLabel(this))
{
    setObjectName(QStringLiteral("密码窗口"));
    setWindowTitle(QStringLiteral("密码输入"));
    // With this attribute, the close() at the end of confirm also deletes the window, so none of
    // it outlives the login.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(206, 123);
    applySkin(context.folders.shipped, QStringLiteral("password"), true);
    centreOver(this, nullptr);

    auto *caption = new TransparentLabel(this);
    caption->setText(QStringLiteral("密码输入"));
    caption->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(theme::paper().name()));
    caption->setGeometry(14, 4, 120, 18);

    auto *prompt = new TransparentLabel(this);
    prompt->setText(QStringLiteral("输入密码："));
    prompt->setStyleSheet(QStringLiteral("color: %1;").arg(theme::ink().name()));
    prompt->setGeometry(18, 36, 100, 20);

    passwordEdit_->setObjectName(QStringLiteral("编辑框1"));
    passwordEdit_->setEchoMode(QLineEdit::Password);
    passwordEdit_->setGeometry(18, 58, 170, 24);
    // Focus starts in the password box so the user can type at once.
    passwordEdit_->setFocus();
    connect(passwordEdit_, &QLineEdit::returnPressed, this, &PasswordWindow::confirm);

    confirmButton_->setObjectName(QStringLiteral("按钮1"));
    confirmButton_->setGeometry(118, 90, 70, 24);
    confirmButton_->setDefault(true);
    connect(confirmButton_, &QPushButton::clicked, this, &PasswordWindow::confirm);

    busyLine_->setObjectName(QStringLiteral("等待提示"));
    // The busy line copies the prompt's style sheet, so both draw in the same ink colour.
    busyLine_->setStyleSheet(prompt->styleSheet());
    busyLine_->setGeometry(18, 90, 98, 24);

    closeButton_->setObjectName(QStringLiteral("图形按钮1"));
    closeButton_->setGeometry(184, 5, 16, 16);
    connect(closeButton_, &GraphicButton::clicked, this, [this] { context_.services.exit->quit(); });
    // Leaving the login window, like its close button, ends the program.
    closeOnEscape(this, [this] { context_.services.exit->quit(); });
    makeKeyboardAccessible(this);
}

void PasswordWindow::confirm()
{
    // The sign is a local, so it lasts until confirm returns, across the whole login test inside
    // open.
    BusySign busy(busyLine_);
    busy.show(QStringLiteral("正在验证密码…"));
    // The result is not kept: on success open has already shown the main window, and on failure
    // the program is ending.
    MainWindow::open(context_, passwordEdit_->text());
    close();
}

}  // namespace qm
