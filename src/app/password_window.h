#pragma once

#include "platform/widgets/skinned_window.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace qm {

struct AppContext;
class GraphicButton;

// The start window "密码输入": takes the login password and opens the main
// window, which runs the login test; meanwhile the wait cursor and the line
// "正在验证密码…" (等待提示) show.
class PasswordWindow : public SkinnedWindow {
    Q_OBJECT
public:
    explicit PasswordWindow(AppContext &context);

private:
    void confirm();
    AppContext &context_;
    QLineEdit *passwordEdit_;
    QPushButton *confirmButton_;
    GraphicButton *closeButton_;
    QLabel *busyLine_;
};

}  // namespace qm
