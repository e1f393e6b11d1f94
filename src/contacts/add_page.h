#pragma once

#include "shell/tab_page.h"

namespace qm {

// The "加入好友" tab: the form for a new contact.
class AddPage : public TabPage {
    Q_OBJECT
public:
    AddPage(AppContext &context, ShellFrame &frame, QWidget *parent = nullptr);
};

}  // namespace qm
