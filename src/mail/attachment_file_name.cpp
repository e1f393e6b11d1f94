/*
 * Turns a name taken from a message into a file name fit to save: safeAttachmentFileName keeps
 * only the last path part and replaces or trims unusable characters, and offeredFileName first
 * finds or adds the extension that the content type expects.
 */
#include "mail/attachment_file_name.h"

#include <QMimeDatabase>

#include <algorithm>

namespace qm {

QString safeAttachmentFileName(const QString &name)
{
    // lastIndexOf gives -1 when a separator is absent, so max(-1, -1) + 1 keeps the whole name;
    // "dir\\a/b.txt" keeps "b.txt".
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

QString offeredFileName(const QString &name, const QString &contentType)
{
    static const QMimeDatabase types;
    const QMimeType type = types.mimeTypeForName(contentType);
    const QStringList suffixes = type.isValid() ? type.suffixes() : QStringList();
    const auto hasSuffix = [&](const QString &text) {
        return std::any_of(suffixes.begin(), suffixes.end(), [&](const QString &suffix) {
            return text.endsWith(u'.' + suffix, Qt::CaseInsensitive);
        });
    };
    if (suffixes.isEmpty() || hasSuffix(name))
        return safeAttachmentFileName(name);
    // A Content-ID such as "image001.png@01DA0000.ABCDEF" often begins with
    // the picture's own file name.
    const QString local = name.left(name.indexOf(u'@'));
    if (name.contains(u'@') && hasSuffix(local))
        return safeAttachmentFileName(local);
    // For example "report" of type application/pdf becomes "report.pdf".
    return safeAttachmentFileName(name + u'.' + type.preferredSuffix());
}

}  // namespace qm
