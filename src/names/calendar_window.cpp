/*
 * Builds the modal calendar window: a single tab page holding the lunar month calendar, with a
 * corner button that stays hidden until the owner asks for it. The constructor fixes the size,
 * centres the window over its parent, adds Escape handling and starts the calendar on today's date
 * from the application clock. After construction the owner calls markDays to attach notes to days
 * and offerBirthdayExport to connect and reveal the export button.
 */
#include "names/calendar_window.h"

#include "platform/widgets/keyboard_access.h"
#include "platform/widgets/lunar_month_calendar.h"
#include "platform/widgets/escape_close.h"
#include "platform/widgets/theme.h"
#include "platform/widgets/window_placement.h"
#include "shell/app_context.h"

#include <QPushButton>
#include <QTabWidget>

namespace qm {

CalendarWindow::CalendarWindow(AppContext &context, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      tabs_(new QTabWidget(this)),
      calendar_(new LunarMonthCalendar),
      exportButton_(new QPushButton(QStringLiteral("导出生日日历")))
{
    setObjectName(QStringLiteral("日历窗口"));
    setWindowTitle(QStringLiteral("日历"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(368, 288);
    centreOver(this, parent);
    closeOnEscape(this);

    tabs_->setObjectName(QStringLiteral("高级选择夹1"));
    // The tab widget fills the whole fixed client area of 368 by 288.
    tabs_->setGeometry(0, 0, 368, 288);
    tabs_->setDocumentMode(true);
    tabs_->setStyleSheet(QStringLiteral("QTabWidget::pane { border: none; background: %1; }").arg(theme::paper().name()));
    auto *page = new QWidget;
    calendar_->setObjectName(QStringLiteral("农历月历1"));
    calendar_->setParent(page);
    calendar_->setGeometry(0, 0, 365, 262);
    tabs_->addTab(page, QStringLiteral("公历农历对照表"));
    exportButton_->setObjectName(QStringLiteral("导出生日日历按钮"));
    exportButton_->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 2px 8px; color: %1; }"
                                                "QPushButton:hover { text-decoration: underline; }")
                                     .arg(theme::accent().darker(140).name()));
    exportButton_->setCursor(Qt::PointingHandCursor);
    // The button stays hidden until offerBirthdayExport connects an action to it.
    exportButton_->hide();
    tabs_->setCornerWidget(exportButton_, Qt::TopRightCorner);

    const QDate today = context.services.clock->now().date();
    // Both calls take the clock's date, so the window opens on the current month.
    calendar_->setToday(today);
    calendar_->setDate(today);
    calendar_->setAccessibleName(QStringLiteral("农历月历"));
    // The arrow keys move through the days at once.
    calendar_->setFocus(Qt::OtherFocusReason);
    makeKeyboardAccessible(this);
}

void CalendarWindow::markDays(LunarMonthCalendar::DayNotes notes)
{
    calendar_->setDayNotes(std::move(notes));
}

void CalendarWindow::offerBirthdayExport(std::function<void(QWidget *window)> exportBirthdays)
{
    // Each call adds one more connection, so a second call makes a click run both callbacks; the
    // lambda keeps the moved callback and passes this window as the parent of its dialogs.
    connect(exportButton_, &QPushButton::clicked, this,
            [this, exportBirthdays = std::move(exportBirthdays)] { exportBirthdays(this); });
    exportButton_->show();
}

}  // namespace qm
