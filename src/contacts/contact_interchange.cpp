/*
 * Shared helpers for turning values from other programs' contact files into a Contact. Number
 * fields take only whole digit strings, and anything else lands in the notes with a line in
 * changed. Foreign phone, mail and relation labels map to Chinese ones. Solar and lunar birthdays
 * become the text form the born field holds. ContactReport gathers, per contact, the captions
 * noted and the items left out, then writes one summary line. takeNumber and ContactReport::note
 * both write to the notes through appendToNotes.
 */
#include "contacts/contact_interchange.h"

#include "platform/calendar/lunar_calendar.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>

namespace qm {

namespace {

// A whole non-negative number that a double holds exactly; nothing otherwise.
std::optional<double> wholeNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    // At most 15 digits keeps the value below 10^15, inside the range where a double holds every
    // whole number exactly; a 16-digit text is refused.
    if (trimmed.isEmpty() || trimmed.size() > 15)
        return std::nullopt;
    for (QChar c : trimmed) {
        // Any sign, decimal point or inner space rejects the text; leading zeros pass, so "007"
        // gives 7.
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    return trimmed.toDouble();
}

void takeNumber(Contact &contact, double &field, const QString &caption, const QString &text, const QString &where,
                QStringList &changed)
{
    // Blank text leaves the field as it was and adds no note or change line.
    if (text.trimmed().isEmpty())
        return;
    if (const std::optional<double> number = wholeNumber(text)) {
        field = *number;
        return;
    }
    // The untrimmed text as given goes into both the note and the change line.
    appendToNotes(contact, caption, text);
    changed.append(QStringLiteral("%1：%2“%3”不是数字，已记入备注").arg(where, caption, text));
}

}  // namespace

void appendToNotes(Contact &contact, const QString &caption, const QString &value)
{
    // A newline goes only between lines, so the first note has no leading break.
    if (!contact.notes.isEmpty())
        contact.notes += u'\n';
    contact.notes += caption + QStringLiteral("：") + value;
}

void takePostcode(Contact &contact, const QString &text, const QString &where, QStringList &changed)
{
    takeNumber(contact, contact.postcode, QStringLiteral("邮编"), text, where, changed);
}

void takeQq(Contact &contact, const QString &text, const QString &where, QStringList &changed)
{
    takeNumber(contact, contact.qq, QStringLiteral("QQ号码"), text, where, changed);
}

bool hasChinese(const QString &text)
{
    // Each QChar is one UTF-16 unit, so ideographs outside the Basic Multilingual Plane, stored as
    // surrogate pairs, do not count.
    for (QChar c : text)
        if (c.unicode() >= 0x3400 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

QString itemLabel(int number, const QString &kind, const QString &name)
{
    const QString label = QStringLiteral("第 %1 %2").arg(number).arg(kind);
    // For example, (3, "张名片", "张三") gives "第 3 张名片（张三）"; an empty name gives "第 3 张名片".
    return name.isEmpty() ? label : label + QStringLiteral("（%1）").arg(name);
}

QString labelledPhone(const QString &label, const QString &number)
{
    return label.isEmpty() ? number : label + QStringLiteral("：") + number;
}

QString labelledCaption(const QString &caption, const QString &label)
{
    return label.isEmpty() ? caption : caption + QStringLiteral("（") + label + QStringLiteral("）");
}

QString chineseLabel(const QString &label)
{
    // Built once on the first call. Keys are lower case, so the lookup after toLower ignores case.
    // Entries under "" turn those types into an empty label.
    static const QHash<QString, QString> labels = [] {
        QHash<QString, QString> map;
        const auto add = [&map](const char *chinese, std::initializer_list<const char *> names) {
            for (const char *name : names)
                map.insert(QString::fromUtf8(name), QString::fromUtf8(chinese));
        };
        add("", {"voice", "pref", "internet", "msg", "x400", "dom", "intl", "postal", "parcel", "text",
                 "quoted-printable", "base64", "8bit", "utf-8"});
        add("手机", {"cell", "mobile", "cellular", "mobile phone"});
        add("住宅", {"home", "home phone", "personal"});
        add("单位", {"work", "business", "office", "business phone", "company"});
        add("总机", {"main", "company main", "company main phone"});
        add("传真", {"fax"});
        add("住宅传真", {"homefax", "home fax"});
        add("单位传真", {"workfax", "work fax", "business fax"});
        add("其他传真", {"otherfax", "other fax"});
        add("寻呼机", {"pager"});
        add("车载电话", {"car", "car phone"});
        add("其他", {"other"});
        add("主页", {"homepage", "home page"});
        add("学校", {"school"});
        add("博客", {"blog"});
        add("纪念日", {"anniversary"});
        add("生日", {"birthday"});
        add("配偶", {"spouse"});
        add("伴侣", {"partner"});
        add("子女", {"child"});
        add("母亲", {"mother"});
        add("父亲", {"father"});
        add("父母", {"parent"});
        add("兄弟", {"brother"});
        add("姐妹", {"sister"});
        add("朋友", {"friend"});
        add("亲属", {"relative"});
        add("上司", {"manager"});
        add("助理", {"assistant"});
        return map;
    }();
    QString text = label.trimmed();
    // Strips the four-character wrapper on each side: "_$!<HomeFAX>!$_" becomes "HomeFAX", whose
    // lower-case form maps to 住宅传真.
    if (text.startsWith(QStringLiteral("_$!<")) && text.endsWith(QStringLiteral(">!$_")))
        text = text.mid(4, text.size() - 8);
    if (text.startsWith(QStringLiteral("* ")))  // a web-mail service marks the preferred entry so
        text = text.mid(2);
    // The "X-" prefix is removed in any case, so "x-Spouse" becomes "Spouse" and then 配偶.
    if (text.startsWith(QStringLiteral("X-"), Qt::CaseInsensitive))
        text = text.mid(2);
    const auto found = labels.constFind(text.toLower());
    // An unknown label comes back trimmed and unwrapped, in its original case.
    return found == labels.cend() ? text : *found;
}

QString phoneLabel(const QStringList &types)
{
    QStringList labels;
    for (const QString &type : types) {
        const QString label = chineseLabel(type);
        // Empty labels (VOICE, PREF) and repeats are dropped, and first-seen order is kept.
        if (!label.isEmpty() && !labels.contains(label))
            labels.append(label);
    }
    // Home is tested before work, so HOME, WORK and FAX together give 住宅传真. Fax with neither falls
    // through to the first label, so FAX and CELL give 传真.
    if (labels.contains(QStringLiteral("传真"))) {
        if (labels.contains(QStringLiteral("住宅")))
            return QStringLiteral("住宅传真");
        if (labels.contains(QStringLiteral("单位")))
            return QStringLiteral("单位传真");
    }
    // value(0) gives an empty string when every type was dropped.
    return labels.value(0);
}

QString birthdayText(const QString &value)
{
    // The dashes are optional, so 19900503 and 1990-05-03 both match, and anything from 'T' on is
    // ignored.
    static const QRegularExpression full(QStringLiteral("^(\\d{4})-?(\\d{2})-?(\\d{2})(T.*)?$"));
    static const QRegularExpression monthDay(QStringLiteral("^--(\\d{2})-?(\\d{2})$"));
    const QString text = value.trimmed();
    if (const QRegularExpressionMatch match = full.match(text); match.hasMatch()) {
        const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
        // An impossible date such as 1990-02-30 gives an empty text.
        return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    }
    if (const QRegularExpressionMatch match = monthDay.match(text); match.hasMatch()) {
        // The leap year 2000 is used for the check so that --02-29 is accepted.
        if (!QDate(2000, match.captured(1).toInt(), match.captured(2).toInt()).isValid())
            return {};
        // The captured digits are kept as written: "--0520" gives "05-20".
        return match.captured(1) + u'-' + match.captured(2);
    }
    return {};
}

QString lunarBirthdayText(int year, int month, bool leap, int day)
{
    // Only the ranges are checked, so day 30 passes even for a month that has 29 days.
    if (month < 1 || month > 12 || day < 1 || day > 30)
        return {};
    // A year of 0 or below leaves the year out of the text.
    const QString yearText = year > 0 ? QStringLiteral("%1年").arg(year) : QString();
    return QStringLiteral("农历") + yearText + lunar::monthName(month, leap) + lunar::dayName(day);
}

void ContactReport::note(Contact &contact, const QString &caption, const QString &value)
{
    appendToNotes(contact, caption, value);
    // Every value goes into the notes, but each caption is listed once in the summary.
    if (!noted.contains(caption))
        noted.append(caption);
}

void ContactReport::leaveOut(const QString &what)
{
    if (!leftOut.contains(what))
        leftOut.append(what);
}

void ContactReport::reportTo(const QString &where, QStringList &changed) const
{
    QStringList parts;
    if (!noted.isEmpty())
        parts.append(QStringLiteral("记入备注：") + noted.join(QStringLiteral("、")));
    if (!leftOut.isEmpty())
        parts.append(QStringLiteral("未导入：") + leftOut.join(QStringLiteral("、")));
    // Nothing is appended when nothing was noted or left out.
    if (!parts.isEmpty())
        changed.append(where + QStringLiteral("：") + parts.join(QStringLiteral("；")));
}

}  // namespace qm
