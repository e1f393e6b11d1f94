#include "shell/day_text.h"

namespace qm {

QString dayText(const QDate &day)
{
    return QString::number(day.year()) + QStringLiteral("年") + QString::number(day.month()) + QStringLiteral("月")
        + QString::number(day.day()) + QStringLiteral("日");
}

}  // namespace qm
