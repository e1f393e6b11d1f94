/*
 * Runs the birthday calendar export: builds the calendar from the clock's current moment and, only
 * when it holds events, asks for a file, writes it whole and shows the summary.
 */
#include "contacts/birthday_calendar_commands.h"

#include "contacts/birthday_calendar.h"
#include "platform/files/durable_file.h"
#include "shell/app_context.h"

namespace qm {

void exportBirthdayCalendar(AppContext &context, QWidget *parent, const QList<NamedBirthText> &contacts)
{
    const QString caption = QStringLiteral("导出生日日历");
    // A single clock reading gives both the first day and the stamp of the file.
    const QDateTime now = context.services.clock->now();
    const BirthdayCalendar calendar = birthdayCalendar(contacts, now.date(), birthdayCalendarYears, now);
    // The summary is shown with an empty file name, which it does not show when nothing was
    // exported.
    if (calendar.events == 0) {
        context.services.messages->show(
            parent, MessageRequest::notice(birthdayCalendarSummary(calendar, QString(), birthdayCalendarYears)));
        return;
    }
    QString fileName = context.services.files->saveFile(parent, caption, QStringLiteral("生日.ics"),
                                                        QStringLiteral("iCalendar 日历 (*.ics)"));
    if (fileName.isEmpty())
        return;
    // Any name not ending in .ics, in any case, gets the extension: 生日.ICS is kept, 生日.txt becomes
    // 生日.txt.ics.
    if (!fileName.endsWith(QStringLiteral(".ics"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".ics");
    if (!writeWholeFile(fileName, calendar.text)) {
        context.services.messages->show(parent,
                                        MessageRequest::error(QStringLiteral("无法写入文件“%1”。").arg(fileName)));
        return;
    }
    context.services.messages->show(
        parent, MessageRequest{birthdayCalendarSummary(calendar, fileName, birthdayCalendarYears), caption,
                               MessageIcon::Information, MessageButtons::Ok});
}

}  // namespace qm
