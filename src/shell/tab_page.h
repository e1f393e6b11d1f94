#pragma once

#include <QWidget>

namespace qm {

struct AppContext;
class MenuDispatch;
class ShellFrame;

// The page of one tab of the main window. Controls are placed at fixed
// positions, as in the window design; a page binds the side-menu items its
// subsystem owns.
class TabPage : public QWidget {
    Q_OBJECT
public:
    TabPage(AppContext &context, ShellFrame &frame, QWidget *parent = nullptr)
        : QWidget(parent), context_(context), frame_(frame)
    {
    }
    virtual void bindMenuCommands(MenuDispatch &) {}

protected:
    AppContext &context_;
    ShellFrame &frame_;
};

}  // namespace qm
