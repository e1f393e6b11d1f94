/*
 * The birthday reminder window and its two ways in. remindBirthdaysAtLogin does nothing when the
 * reminder is off; otherwise it shows a notice of unreadable texts, then opens the window only
 * when some birthday falls within birthdayReminderDays. openBirthdayReminder always opens it, even
 * with no birthdays. The window shows a count caption, a five-column list filled by rowTexts and a
 * check box that writes the switch back.
 */
#include "contacts/birthday_reminder_window.h"

#include "contacts/birthday_reminder.h"
#include "platform/widgets/escape_close.h"
#include "platform/widgets/graphic_button.h"
#include "platform/widgets/keyboard_access.h"
#include "platform/widgets/report_list.h"
#include "platform/widgets/window_placement.h"
#include "shell/app_context.h"

#include <QCheckBox>
#include <QLabel>

namespace qm {

namespace {

QList<UpcomingBirthday> nearBirthdays(AppContext &context, const QList<NamedBirthText> &contacts)
{
    return upcomingBirthdays(contacts, context.services.clock->now().date(), birthdayReminderDays);
}

// The notice names at most ten texts, then how many more there are.
QString unreadableBirthdaysNotice(const QStringList &unreadable)
{
    constexpr int named = 10;
    // The count after 等 is the total, not the remainder: 13 texts give ten names, then "等 13 位好友".
    QString list = unreadable.mid(0, named).join(QStringLiteral("、"));
    if (unreadable.size() > named)
        list += QStringLiteral(" 等 %1 位好友").arg(unreadable.size());
    return QStringLiteral("无法识别的生日：%1\n以上生日不会提醒。请把出生年月写成“1990-05-03”“5月3日”或“农历三月初八”这样的形式。")
        .arg(list);
}

}  // namespace

BirthdayReminderWindow::BirthdayReminderWindow(AppContext &context, const QList<UpcomingBirthday> &birthdays,
                                               QWidget *parent)
    : SkinnedWindow(parent),
      context_(context),
      caption_(new QLabel(this)),
      list_(new ReportList(this)),
      reminderSwitch_(new QCheckBox(QStringLiteral("登录时提醒"), this)),
      closeButton_(new GraphicButton(GraphicButton::Glyph::Close, this))
{
    setObjectName(QStringLiteral("生日提醒窗口"));
    setWindowTitle(QStringLiteral("生日提醒"));
    // The window is deleted when closed, by its button or Escape, so a returned pointer must not
    // be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(420, 260);
    centreOver(this, parent);

    caption_->setObjectName(QStringLiteral("生日提醒标题"));
    caption_->setGeometry(12, 8, 360, 22);
    // The caption counts the rows given; its 七天 wording matches birthdayReminderDays.
    caption_->setText(birthdays.isEmpty() ? QStringLiteral("生日提醒：七天之内没有好友过生日。")
                                          : QStringLiteral("生日提醒：七天之内有 %1 位好友过生日。").arg(birthdays.size()));
    closeButton_->setObjectName(QStringLiteral("关闭按钮"));
    closeButton_->setGeometry(392, 6, 20, 20);
    connect(closeButton_, &GraphicButton::clicked, this, &QWidget::close);
    closeOnEscape(this);

    list_->setObjectName(QStringLiteral("生日列表"));
    list_->setGeometry(12, 36, 396, 186);
    list_->setAccessibleName(QStringLiteral("生日列表"));
    list_->setColumns({{QStringLiteral("姓名"), 100},
                       {QStringLiteral("公历"), 70},
                       {QStringLiteral("农历"), 80},
                       {QStringLiteral("还有"), 60},
                       {QStringLiteral("年龄"), 60}});
    // Each row is the name, then rowTexts' four texts in column order.
    for (const UpcomingBirthday &birthday : birthdays)
        list_->addRow(QStringList{birthday.name} + rowTexts(birthday));

    reminderSwitch_->setObjectName(QStringLiteral("生日提醒开关"));
    reminderSwitch_->setGeometry(12, 230, 200, 22);
    // The box starts from the marker's current state.
    reminderSwitch_->setChecked(birthdayReminderOn(context_));
    connect(reminderSwitch_, &QCheckBox::toggled, this, [this](bool on) {
        // When the setting cannot be saved, an error is shown and the box is set back; the
        // QSignalBlocker keeps that reset from firing toggled and trying to save again.
        if (!setBirthdayReminderOn(context_, on)) {
            context_.services.messages->show(this, MessageRequest::error(QStringLiteral("无法保存提醒的设置。")));
            const QSignalBlocker blocker(reminderSwitch_);
            reminderSwitch_->setChecked(!on);
        }
    });
    makeKeyboardAccessible(this);
}

QStringList BirthdayReminderWindow::rowTexts(const UpcomingBirthday &birthday)
{
    const QString solar = QStringLiteral("%1月%2日").arg(birthday.date.month()).arg(birthday.date.day());
    // 0 gives 今天, 1 gives 明天, 5 gives "5 天后".
    const QString left = birthday.daysLeft == 0   ? QStringLiteral("今天")
                         : birthday.daysLeft == 1 ? QStringLiteral("明天")
                                                  : QStringLiteral("%1 天后").arg(birthday.daysLeft);
    // Empty when the birth year is unknown.
    const QString age = birthday.age ? QStringLiteral("%1 岁").arg(*birthday.age) : QString();
    return {solar, birthday.lunarText, left, age};
}

BirthdayReminderWindow *remindBirthdaysAtLogin(AppContext &context, QWidget *mainWindow)
{
    if (!birthdayReminderOn(context))
        return nullptr;
    // The texts are read once and used for both the notice and the list.
    const QList<NamedBirthText> contacts = contactBirthTexts(context);
    if (const QStringList unreadable = unreadableBirthTexts(contacts); !unreadable.isEmpty())
        context.services.messages->show(mainWindow, MessageRequest::notice(unreadableBirthdaysNotice(unreadable)));
    const QList<UpcomingBirthday> birthdays = nearBirthdays(context, contacts);
    if (birthdays.isEmpty())
        return nullptr;
    auto *window = new BirthdayReminderWindow(context, birthdays, mainWindow);
    window->show();
    return window;
}

BirthdayReminderWindow *openBirthdayReminder(AppContext &context, QWidget *mainWindow)
{
    auto *window = new BirthdayReminderWindow(context, nearBirthdays(context, contactBirthTexts(context)), mainWindow);
    window->show();
    return window;
}

}  // namespace qm
