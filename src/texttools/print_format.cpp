#include "texttools/print_format.h"

#include "platform/text/gbk.h"

#include <QList>

#include <algorithm>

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

// A text as its Unicode code points, so that a surrogate pair is one character.
using Characters = QList<uint>;

// Character by character: QString::fromUcs4 would drop a leading U+FEFF as a
// byte-order mark.
QString textOf(const Characters &text, qsizetype start, qsizetype length)
{
    QString result;
    for (qsizetype at = start; at < start + length; ++at)
        result += QChar::fromUcs4(text[at]);
    return result;
}

bool crLfAt(const Characters &text, qsizetype at)
{
    return at + 1 < text.size() && text[at] == U'\r' && text[at + 1] == U'\n';
}

// The characters of the next line from `start`, for a rest wider than the
// width: up to the width in GBK bytes, or through the first CR LF that starts
// inside it, never crossing the width with a two-byte character. A CR LF
// right after a full line belongs to that line, so that it does not follow
// an added one. At least one character, so that every width makes progress.
qsizetype lineLength(const Characters &text, qsizetype start, int width)
{
    qsizetype end = start;
    qsizetype bytes = 0;
    while (bytes < width && end < text.size()) {
        if (crLfAt(text, end))
            return end + 2 - start;
        if (bytes + gbkWidth(text[end]) > width)
            break;
        bytes += gbkWidth(text[end]);
        ++end;
    }
    if (end == start)
        return 1;
    if (crLfAt(text, end))
        end += 2;
    return end - start;
}

QString wrap(const QString &prepared, int width)
{
    width = std::max(width, 0);
    const Characters text = prepared.toUcs4();
    QString result;
    qsizetype start = 0;
    qsizetype restBytes = gbkLength(prepared);
    while (restBytes > width) {
        const qsizetype length = lineLength(text, start, width);
        const QString line = textOf(text, start, length);
        result += line;
        if (!line.endsWith(QStringLiteral("\r\n")))
            result += QStringLiteral("\r\n");
        restBytes -= gbkLength(line);
        start += length;
    }
    return result + textOf(text, start, text.size() - start);
}

}  // namespace

QString formatForPrint(const QString &text, int lineWidth, int indent)
{
    const QString prepared = indentParagraphs(toFullWidth(replaceDigraphs(withCrLf(text))), indent);
    return wrap(prepared, lineWidth);
}

}  // namespace qm
