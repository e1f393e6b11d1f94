#include "mail/attachment_file_name.h"

namespace qm {

QString safeAttachmentFileName(const QString &name)
{
    QString safe = name.mid(std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
    safe.replace(QStringLiteral(".."), QStringLiteral("_"));
    for (QChar &c : safe)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("<>:\"|?*").contains(c))
            c = QLatin1Char('_');
    while (safe.startsWith(QLatin1Char('.')) || safe.startsWith(QLatin1Char(' ')))
        safe.remove(0, 1);
    while (safe.endsWith(QLatin1Char('.')) || safe.endsWith(QLatin1Char(' ')))
        safe.chop(1);
    return safe.isEmpty() ? QStringLiteral("附件") : safe;
}

}  // namespace qm
