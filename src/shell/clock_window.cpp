/*
 * Builds the clock window: a skinned, fixed-size window centred along the top of the primary
 * screen. It holds transparent labels for the date, weekday and time, two fixed title lines, an
 * animated picture and a close button. A one-second timer calls tick, which reads the shared clock
 * service and fills the three labels through the date_texts functions.
 */
#include "shell/clock_window.h"

#include "platform/widgets/escape_close.h"
#include "platform/widgets/graphic_button.h"
#include "platform/widgets/keyboard_access.h"
#include "platform/widgets/picture_box.h"
#include "platform/widgets/theme.h"
#include "platform/widgets/transparent_label.h"
#include "shell/app_context.h"
#include "shell/date_texts.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace qm {

namespace {

// The font is the label's inherited font with its point size multiplied by scale (2.2 gives the
// large time) and bold set; the colour is applied by style sheet from the colour's #rrggbb name.
TransparentLabel *makeLabel(QWidget *parent, const QString &text, const QRect &place, const QColor &color,
                            qreal scale = 1.0, bool bold = false)
{
    auto *label = new TransparentLabel(parent);
    label->setText(text);
    label->setGeometry(place);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    return label;
}

}  // namespace

ClockWindow::ClockWindow(AppContext &context, QWidget *parent)
    : SkinnedWindow(parent),
      context_(context),
      date_(makeLabel(this, {}, QRect(12, 80, 112, 18), theme::inkSoft())),
      weekday_(makeLabel(this, {}, QRect(130, 80, 62, 18), theme::inkSoft())),
      time_(makeLabel(this, {}, QRect(10, 44, 184, 34), theme::ink(), 2.2, true)),
      animation_(new PictureBox(this)),
      closeButton_(new GraphicButton(GraphicButton::Glyph::Close, this)),
      timer_(new QTimer(this))
{
    setObjectName(QStringLiteral("时钟窗口"));
    setWindowTitle(QStringLiteral("时钟"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(203, 120);
    applySkin(context.folders.shipped, QStringLiteral("clock"), false);
    // Without a primary screen the window's own width is used, giving x = 0; on a screen 1920
    // pixels wide with the fixed width of 203, x = 960 - 101.5 = 858.5, truncated to 858.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->geometry().width() : width();
    move(int(screenWidth / 2.0 - width() / 2.0), 0);
    closeOnEscape(this);

    date_->setObjectName(QStringLiteral("透明标签3"));
    weekday_->setObjectName(QStringLiteral("透明标签2"));
    weekday_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    time_->setObjectName(QStringLiteral("标签1"));
    time_->setAlignment(Qt::AlignCenter);
    makeLabel(this, QStringLiteral("Quillmere V2.0"), QRect(50, 8, 130, 18), theme::accent(), 1.0, true);
    makeLabel(this, QStringLiteral("Quillmere 开发组 敬制"), QRect(50, 24, 130, 16), theme::inkSoft(), 0.85);

    animation_->setObjectName(QStringLiteral("图片框1"));
    animation_->setGeometry(6, 6, 38, 38);
    animation_->setScaled(false);
    // A missing or unreadable clock.gif leaves the picture box empty; the window opens either way.
    QFile gif(theme::picturesFolder(context.folders.shipped) + QStringLiteral("/clock.gif"));
    if (gif.open(QIODevice::ReadOnly))
        animation_->setPictureBytes(gif.readAll());
    animation_->setAction(PictureBox::Gesture::DoubleClick, QStringLiteral("停止动画"));
    // A double-click on the picture emits activated, which stops its animation.
    connect(animation_, &PictureBox::activated, animation_, &PictureBox::stopAnimation);

    closeButton_->setObjectName(QStringLiteral("图形按钮1"));
    closeButton_->setGeometry(181, 6, 16, 16);
    connect(closeButton_, &GraphicButton::clicked, this, &QWidget::close);

    timer_->setObjectName(QStringLiteral("时钟1"));
    connect(timer_, &QTimer::timeout, this, &ClockWindow::tick);
    // The timer is a child of the window, so it stops when the window destroys itself on close.
    timer_->start(1000);
    makeKeyboardAccessible(this);
}

void ClockWindow::tick()
{
    // Each of the three labels reads the clock service's current moment.
    const Clock &clock = *context_.services.clock;
    date_->setText(dateText(clock.now()));
    weekday_->setText(weekdayText(clock.now()));
    time_->setText(timeText(clock.now()));
}

}  // namespace qm
