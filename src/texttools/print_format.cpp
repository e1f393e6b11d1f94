#include "texttools/print_format.h"

#include "platform/text/gbk.h"

#include <QByteArrayView>

namespace qm {
namespace {

QString withCrLf(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

QString replaceDigraphs(QString text)
{
    return text.replace(QStringLiteral("..."), QStringLiteral("…"))
        .replace(QStringLiteral("->"), QStringLiteral("→"))
        .replace(QStringLiteral("<-"), QStringLiteral("←"))
        .replace(QStringLiteral("--"), QStringLiteral("—"));
}

QString toFullWidth(QString text)
{
    for (QChar &character : text) {
        const char16_t code = character.unicode();
        if (code == u' ')
            character = QChar(u'\u3000');
        else if (code >= 0x21 && code <= 0x7E)
            character = QChar(char16_t(code - 0x21 + 0xFF01));
    }
    return text;
}

QString indentParagraphs(QString text, int indent)
{
    const QString spaces(qMax(indent, 0), u' ');
    return spaces + text.replace(QStringLiteral("\r\n"), QStringLiteral("\r\n") + spaces);
}

// The bytes of the next line, for a rest longer than the width: up to the
// width, or through the first CR LF that starts inside it, never ending
// inside a two-byte character. A CR LF right after a full line belongs to
// that line, so that it does not follow an added one. At least one
// character, so that every width makes progress.
qsizetype lineLength(QByteArrayView rest, int width)
{
    qsizetype length = 0;
    while (length < width) {
        if (isGbkLeadByte(rest[length])) {
            if (length == width - 1)
                break;
            length += 2;
        } else if (rest.sliced(length).startsWith("\r\n")) {
            return length + 2;
        } else {
            length += 1;
        }
    }
    if (length == 0)
        return isGbkLeadByte(rest[0]) ? 2 : 1;
    if (rest.sliced(length).startsWith("\r\n"))
        length += 2;
    return length;
}

QByteArray wrap(const QByteArray &text, int width)
{
    QByteArray result;
    QByteArrayView rest(text);
    while (rest.size() > width) {
        const QByteArrayView line = rest.first(lineLength(rest, width));
        result += line;
        if (!line.endsWith("\r\n"))
            result += "\r\n";
        rest = rest.sliced(line.size());
    }
    result += rest;
    return result;
}

}  // namespace

QString formatForPrint(const QString &text, int lineWidth, int indent)
{
    const QString prepared = indentParagraphs(toFullWidth(replaceDigraphs(withCrLf(text))), indent);
    return fromGbk(wrap(gbkBytes(prepared), lineWidth));
}

}  // namespace qm
