#pragma once

#include "shell/tab_page.h"

namespace qm {

// The "启动界面" tab: the start picture.
class StartPage : public TabPage {
    Q_OBJECT
public:
    StartPage(AppContext &context, ShellFrame &frame, QWidget *parent = nullptr);
};

}  // namespace qm
