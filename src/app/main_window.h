#pragma once

#include "app/tab_reset.h"
#include "platform/widgets/skinned_window.h"
#include "shell/menu_dispatch.h"
#include "shell/shell_frame.h"

#include <QPointer>

#include <memory>

class QLabel;
class QTabWidget;
class QTimer;

namespace qm {

struct AppContext;
class AddPage;
class ClockWindow;
class Canvas;
class DiaryPage;
class FindPage;
class GraphicButton;
class JournalPage;
class MailPage;
class PrintPage;
class SelectMenu;
class StartPage;
class TransparentLabel;
class WelcomeMarquee;

// The main window "Quillmere": the title and clock lines, the side menu, the
// seven tabs and the welcome marquee. Every tab change resets the views.
// Tab from the last control of the shown page goes back to the side menu.
class MainWindow : public SkinnedWindow, public ShellFrame {
    Q_OBJECT
public:
    // Tabs of 高级选择夹1, in order.
    enum Tab { FindTab, AddTab, PrintTab, MailTab, DiaryTab, JournalTab, StartTab };

    // Loads the main window and runs the login test with the password typed
    // (empty: the files are plain). Shows the window and returns it when the
    // login succeeds; otherwise the program is ending and the result is null.
    static MainWindow *open(AppContext &context, const QString &password = QString());

    explicit MainWindow(AppContext &context);
    ~MainWindow() override;

    // The side-menu commands; pages bind their own items here.
    MenuDispatch &menuCommands() { return menuCommands_; }
    const WelcomeMarquee &marquee() const { return *marquee_; }

    QWidget *frameWindow() override { return this; }
    QString selectedTabCaption() const override;
    void refreshTitle() override;
    void displayContact() override;
    void endEmptyingCategoryView() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void buildFrame();
    void buildMenu();
    void buildTabs();
    void bindShellCommands();
    TabViews tabViews() const;

    void onTabChanged();
    void onGroupClicked(int group);
    void tickClock();
    // Opens the one clock window, or raises it when it is open.
    void openClockWindow();

    AppContext &context_;
    TransparentLabel *title_;
    QLabel *clockLine_;
    GraphicButton *minimiseButton_;
    GraphicButton *closeButton_;
    SelectMenu *menu_;
    QTabWidget *tabs_;
    Canvas *strip_;
    Canvas *stripBackground_;
    QTimer *clockTimer_;
    QTimer *marqueeTimer_;
    QPointer<ClockWindow> clockWindow_;
    std::unique_ptr<WelcomeMarquee> marquee_;
    MenuDispatch menuCommands_;
    bool ending_ = false;

    FindPage *findPage_ = nullptr;
    AddPage *addPage_ = nullptr;
    PrintPage *printPage_ = nullptr;
    MailPage *mailPage_ = nullptr;
    DiaryPage *diaryPage_ = nullptr;
    JournalPage *journalPage_ = nullptr;
    StartPage *startPage_ = nullptr;
};

}  // namespace qm
