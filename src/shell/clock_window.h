#pragma once

#include "platform/widgets/skinned_window.h"

class QLabel;
class QTimer;

namespace qm {

struct AppContext;
class GraphicButton;
class PictureBox;
class TransparentLabel;

// The small clock window at the top centre of the screen: date, weekday and
// time, refreshed every second. It does not block the main window and
// destroys itself when closed.
class ClockWindow : public SkinnedWindow {
    Q_OBJECT
public:
    explicit ClockWindow(AppContext &context, QWidget *parent = nullptr);

private:
    void tick();
    AppContext &context_;
    TransparentLabel *date_;
    TransparentLabel *weekday_;
    QLabel *time_;
    PictureBox *animation_;
    GraphicButton *closeButton_;
    QTimer *timer_;
};

}  // namespace qm
