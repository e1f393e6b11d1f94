#pragma once

#include "contacts/birthday.h"

#include <QList>

class QWidget;

namespace qm {

struct AppContext;

// "导出生日日历": asks for the file with the save dialog (.ics added when the
// name has no extension), writes the birthday calendar of these contacts
// from today on (see birthdayCalendar) and shows its summary, with the
// birthdays that could not be read; a file that cannot be written is
// reported under "错误". When no birthday can be read, that is said (with
// the texts not read) without asking for a file.
void exportBirthdayCalendar(AppContext &context, QWidget *parent, const QList<NamedBirthText> &contacts);

}  // namespace qm
