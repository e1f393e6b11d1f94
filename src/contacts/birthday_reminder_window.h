#pragma once

#include "contacts/birthday.h"
#include "platform/widgets/skinned_window.h"

class QCheckBox;
class QLabel;

namespace qm {

struct AppContext;
class GraphicButton;
class ReportList;

// "生日提醒": the contacts whose birthday falls within the next seven days,
// soonest first, with the solar and the lunar date, the days left and the
// age reached where the year is known; a check box turns the reminder at
// login on and off. Centred over its parent; modal; destroys itself when
// closed.
class BirthdayReminderWindow : public SkinnedWindow {
    Q_OBJECT
public:
    BirthdayReminderWindow(AppContext &context, const QList<UpcomingBirthday> &birthdays, QWidget *parent);

    // The rows' texts: "5月3日", "三月初八", "今天" / "明天" / "3 天后", "36 岁" or "".
    static QStringList rowTexts(const UpcomingBirthday &birthday);

private:
    AppContext &context_;
    QLabel *caption_;
    ReportList *list_;
    QCheckBox *reminderSwitch_;
    GraphicButton *closeButton_;
};

// At login, when the reminder is on: names the 出生年月 texts it cannot read
// in one notice ("无法识别的生日：…"), then, when a contact's birthday is
// near, opens the reminder over the main window. Returns the window, or null.
BirthdayReminderWindow *remindBirthdaysAtLogin(AppContext &context, QWidget *mainWindow);

// The side menu's "生日提醒": opens the reminder whatever it finds.
BirthdayReminderWindow *openBirthdayReminder(AppContext &context, QWidget *mainWindow);

}  // namespace qm
