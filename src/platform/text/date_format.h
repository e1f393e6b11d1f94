#pragma once

#include <QString>

namespace qm {

// The form in which the program shows a date that nothing else fixes (date
// boxes, calendars, the dates of the file dialogs), as a Qt date format:
// "2026年3月5日".
inline QString chineseDateFormat()
{
    return QStringLiteral("yyyy年M月d日");
}

}  // namespace qm
