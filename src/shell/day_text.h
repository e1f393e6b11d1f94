#pragma once

#include <QDate>
#include <QString>

namespace qm {

// The day text under which the diary and the journal file their records:
// year, "年", month, "月", day, "日", each number in plain decimal without
// leading zeros ("2026年3月5日"). Unlike the clock's date text, never padded.
QString dayText(const QDate &day);

// The date a day text names ("2026年3月5日", leading zeros allowed); invalid
// for any other text.
QDate dateOfDay(const QString &day);

}  // namespace qm
