/*
 * Concatenates fixed separators around both numbers, so any int, including zero or a negative, is
 * printed as given, and appends the caption unchanged.
 */
#include "shell/title_text.h"

namespace qm {

QString titleText(int recordNumber, int contactCount, const QString &tabCaption)
{
    return QStringLiteral("Quillmere ( ") + QString::number(recordNumber) + QStringLiteral(" / ")
        + QString::number(contactCount) + QStringLiteral(" )__") + tabCaption;
}

}  // namespace qm
