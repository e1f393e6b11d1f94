#include "platform/mail/html_text.h"

#include <QHash>
#include <QRegularExpression>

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
    const QString name = reference.mid(1, reference.size() - 2);
    if (name.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const bool hex = name.size() > 1 && (name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X'));
        const uint code = hex ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
        const bool valid = ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        return valid ? QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1) : reference;
    }
    return named.value(name.toLower(), reference);
}

}  // namespace

QString plainTextOfHtml(const QString &html)
{
    static const QRegularExpression hidden(
        QStringLiteral("<!--.*?-->|<(script|style|head|title)\\b[^>]*>.*?</\\1\\s*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression space(QStringLiteral("\\s+"));
    static const QRegularExpression lineEnd(
        QStringLiteral("<(br|/p|/div|/tr|/li|/h[1-6]|/table|/blockquote|/pre|hr)\\b[^>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression reference(QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[a-zA-Z]{2,8});"));
    static const QRegularExpression spaceAroundLineEnd(QStringLiteral(" *\n *"));
    static const QRegularExpression blankLines(QStringLiteral("\n{3,}"));

    QString text = html;
    text.remove(hidden);
    text.replace(space, QStringLiteral(" "));
    text.replace(lineEnd, QStringLiteral("\n"));
    text.remove(tag);
    QString decoded;
    qsizetype from = 0;
    for (auto matches = reference.globalMatch(text); matches.hasNext();) {
        const QRegularExpressionMatch match = matches.next();
        decoded += QStringView(text).mid(from, match.capturedStart() - from);
        decoded += decodedReference(match.captured());
        from = match.capturedEnd();
    }
    decoded += QStringView(text).mid(from);
    decoded.replace(spaceAroundLineEnd, QStringLiteral("\n"));
    decoded.replace(blankLines, QStringLiteral("\n\n"));
    return decoded.trimmed();
}

}  // namespace qm
