#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qm {

struct AppContext;

// The window "请记住修改的密码": the old password in 编辑框1, the new one in
// 密码编辑框 and again in 确认密码编辑框, all masked. "确定修改" refuses
// two new passwords that differ ("两次输入的新密码不一致", nothing changed,
// the window stays); otherwise it re-keys every login-keyed user file
// (changeDataPassword), tells the user "修改密码成功" or why the change
// failed ("修改失败", naming a file that stopped it), and ends the program
// in either case. While the files are re-keyed the wait cursor and the line
// "正在修改密码…" (等待提示) show. Enter moves from box to box and, in the
// last, presses "确定修改".
class PasswordChangeWindow : public QDialog {
    Q_OBJECT
public:
    explicit PasswordChangeWindow(AppContext &context, QWidget *parent = nullptr);

private:
    void changePassword();

    AppContext &context_;
    QLineEdit *oldPassword_;
    QLineEdit *newPassword_;
    QLineEdit *confirmation_;
    QPushButton *changeButton_;
    QLabel *busyLine_;
};

}  // namespace qm
