#pragma once

#include "shell/tab_page.h"

namespace qm {

// The "启动界面" tab: the start picture, and the data folder in use
// (`数据文件夹`, the whole path in its tooltip).
class StartPage : public TabPage {
    Q_OBJECT
public:
    StartPage(AppContext &context, ShellFrame &frame, QWidget *parent = nullptr);
};

}  // namespace qm
