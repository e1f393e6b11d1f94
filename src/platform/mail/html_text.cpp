/*
 * Converts HTML to text in one left-to-right scan. Comments and hidden elements are skipped whole,
 * other tags are dropped (some becoming line ends), white space is held as a pending single space,
 * and references are decoded by decodedReference(). Two regular-expression passes then tidy the
 * line ends.
 */
#include "platform/mail/html_text.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace qm {
namespace {

// The character a reference such as "&amp;", "&#20013;" or "&#x4E2D;"
// stands for; the reference itself when it is unknown.
QString decodedReference(const QString &reference)
{
    static const QHash<QString, QString> named = {
        {QStringLiteral("amp"), QStringLiteral("&")},   {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},    {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},  {QStringLiteral("nbsp"), QStringLiteral(" ")},
        {QStringLiteral("copy"), QStringLiteral("©")},  {QStringLiteral("reg"), QStringLiteral("®")},
        {QStringLiteral("mdash"), QStringLiteral("—")}, {QStringLiteral("ndash"), QStringLiteral("–")},
        {QStringLiteral("hellip"), QStringLiteral("…")}, {QStringLiteral("middot"), QStringLiteral("·")},
        {QStringLiteral("ldquo"), QStringLiteral("“")}, {QStringLiteral("rdquo"), QStringLiteral("”")},
        {QStringLiteral("lsquo"), QStringLiteral("‘")}, {QStringLiteral("rsquo"), QStringLiteral("’")},
    };
    // Strips the "&" and ";": "&#x4E2D;" gives "#x4E2D", read as hex 4E2D, which is 20013.
    const QString name = reference.mid(1, reference.size() - 2);
    if (name.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const bool hex = name.size() > 1 && (name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X'));
        const uint code = hex ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
        // Zero, values above 0x10FFFF and surrogates are not characters, so the reference is kept
        // as written.
        const bool valid = ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        return valid ? QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1) : reference;
    }
    // The lookup is on the lowered name, so "&AMP;" decodes like "&amp;".
    return named.value(name.toLower(), reference);
}

// Elements whose content is never shown.
bool isHiddenElement(const QString &name)
{
    return name == QLatin1String("script") || name == QLatin1String("style") || name == QLatin1String("head")
        || name == QLatin1String("title");
}

// Tags that end a line: breaks, rules, and the ends of blocks.
bool endsLine(const QString &name, bool closing)
{
    static const QStringList blocks = {QStringLiteral("p"),     QStringLiteral("div"),        QStringLiteral("tr"),
                                       QStringLiteral("li"),    QStringLiteral("table"),      QStringLiteral("blockquote"),
                                       QStringLiteral("pre"),   QStringLiteral("h1"),         QStringLiteral("h2"),
                                       QStringLiteral("h3"),    QStringLiteral("h4"),         QStringLiteral("h5"),
                                       QStringLiteral("h6")};
    // Opening br and hr end a line; blocks end one only when closed, so "<p>a</p><p>b</p>" gives
    // "a\nb\n".
    if (!closing)
        return name == QLatin1String("br") || name == QLatin1String("hr");
    return blocks.contains(name);
}

}  // namespace

QString plainTextOfHtml(const QString &html)
{
    // One pass from left to right: every search starts where the last one
    // stopped, so that no message can make this slow.
    QString text;
    text.reserve(html.size());
    bool spacePending = false;
    const qsizetype size = html.size();
    qsizetype at = 0;
    while (at < size) {
        const QChar c = html[at];
        if (c == QLatin1Char('<')) {
            if (html.mid(at, 4) == QLatin1String("<!--")) {
                const qsizetype end = html.indexOf(QLatin1String("-->"), at + 4);
                // A comment with no "-->" hides everything after it.
                at = end < 0 ? size : end + 3;
                continue;
            }
            const qsizetype end = html.indexOf(QLatin1Char('>'), at + 1);
            if (end < 0)
                break;  // an unfinished tag: nothing after it is text
            const bool closing = at + 1 < size && html[at + 1] == QLatin1Char('/');
            qsizetype nameEnd = at + (closing ? 2 : 1);
            // The name is the run of letters and digits after "<" or "</": "<br/>" gives "br",
            // while "<!DOCTYPE" gives an empty name and is just dropped.
            while (nameEnd < end && html[nameEnd].isLetterOrNumber())
                ++nameEnd;
            const QString name = html.mid(at + (closing ? 2 : 1), nameEnd - at - (closing ? 2 : 1)).toLower();
            at = end + 1;
            if (!closing && isHiddenElement(name)) {
                // The search for the closing tag starts after the opening tag and ignores case;
                // without one, the rest of the input is hidden.
                const qsizetype closeTag = html.indexOf(QStringLiteral("</") + name, at, Qt::CaseInsensitive);
                const qsizetype closeEnd = closeTag < 0 ? -1 : html.indexOf(QLatin1Char('>'), closeTag);
                at = closeEnd < 0 ? size : closeEnd + 1;
            } else if (endsLine(name, closing)) {
                text += QLatin1Char('\n');
                // A line end replaces any pending space.
                spacePending = false;
            }
            continue;
        }
        if (c.isSpace()) {
            // White space is only noted here; the single space is written before the next visible
            // character.
            spacePending = true;
            ++at;
            continue;
        }
        // No space is written at the start of the text or at the start of a line.
        if (spacePending && !text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
            text += QLatin1Char(' ');
        spacePending = false;
        if (c == QLatin1Char('&')) {
            qsizetype end = at + 1;  // a reference is short: look no further
            // The ";" must fall within the nine characters after "&". Without one, or for "&;",
            // the "&" is kept as a plain character.
            while (end < size && end - at < 10 && html[end] != QLatin1Char(';'))
                ++end;
            if (end < size && html[end] == QLatin1Char(';') && end > at + 1) {
                text += decodedReference(html.mid(at, end - at + 1));
                at = end + 1;
                continue;
            }
        }
        text += c;
        ++at;
    }
    static const QRegularExpression spaceAroundLineEnd(QStringLiteral(" *\n *"));
    static const QRegularExpression blankLines(QStringLiteral("\n{3,}"));
    text.replace(spaceAroundLineEnd, QStringLiteral("\n"));
    // Spaces around line ends are removed first, then three or more line ends shrink to two, so at
    // most one blank line remains.
    text.replace(blankLines, QStringLiteral("\n\n"));
    return text.trimmed();
}

}  // namespace qm
