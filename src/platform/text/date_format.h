#pragma once

#include <QDateTime>
#include <QString>

namespace qm {

// The form in which the program shows a date that nothing else fixes (date
// boxes, calendars, the dates of the file dialogs), as a Qt date format:
// "2026年3月5日".
inline QString chineseDateFormat()
{
    return QStringLiteral("yyyy年M月d日");
}

// The same with the time of day where a time belongs: "2026年3月5日 09:30".
inline QString chineseDateTimeFormat()
{
    return chineseDateFormat() + QStringLiteral(" HH:mm");
}

// A moment as the program shows it: in local time, in chineseDateTimeFormat;
// empty for an invalid moment.
inline QString chineseDateTimeText(const QDateTime &moment)
{
    return moment.isValid() ? moment.toLocalTime().toString(chineseDateTimeFormat()) : QString();
}

}  // namespace qm
