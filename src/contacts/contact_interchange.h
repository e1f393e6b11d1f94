#pragma once

#include "contacts/contact_record.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qm {

// Contacts read from a file another program wrote, with what the reading
// could not take as it stood: each problem names the card or row and the
// line ("第 3 张名片（张三）第 12 行：……"). `changed` has a line for each
// contact with values put into 备注 (under Chinese captions) or left out, and
// for each value a number field cannot hold (a 邮编 or QQ号码 with letters,
// kept in 备注); unreadable parts are left out and listed in `problems`.
struct ReadContacts {
    QList<Contact> contacts;
    QStringList problems;
    QStringList changed;
};

// How several numbers of one contact stand in its 电话 field, each after its
// label: "手机：13800138000；住宅：010-62345678".
inline QString phoneSeparator() { return QStringLiteral("；"); }

// A number with its label in front ("手机：138…"); the number alone without one.
QString labelledPhone(const QString &label, const QString &number);

// The Chinese label of a type or label a file gives a phone, mail, address,
// date or relation ("CELL", "Mobile", "_$!<HomeFAX>!$_", "* Work"): 手机,
// 住宅, 单位, 住宅传真 and so on; a label of the user's own is kept as written;
// empty for a type that says nothing to a person (VOICE, PREF, INTERNET).
QString chineseLabel(const QString &label);

// The label of a phone from all the types a file gives it ("HOME", "FAX"
// together make 住宅传真).
QString phoneLabel(const QStringList &types);

// A caption with its label in brackets: "电子邮件（单位）", or the caption alone.
QString labelledCaption(const QString &caption, const QString &label);

// A birthday date as a file writes it (19900503, 1990-05-03, --0520,
// --05-20; a time after 'T' ignored) in the form 出生年月 is read in:
// "1990-05-03", or "05-20" without a year. Empty when it is no such date.
QString birthdayText(const QString &value);

// A lunar birthday in the form 出生年月 is read in: "农历1990年闰四月初八",
// "农历五月初五" without a year (year 0). Empty for a month outside 1..12 or
// a day outside 1..30.
QString lunarBirthdayText(int year, int month, bool leap, int day);

// What the reading of one contact put into 备注 and what it left out, for
// the import summary.
struct ContactReport {
    QStringList noted;    // captions of lines put into 备注
    QStringList leftOut;  // what was not imported, named

    // Appends "caption：value" to the contact's 备注 and notes the caption.
    void note(Contact &contact, const QString &caption, const QString &value);
    void leaveOut(const QString &what);
    // One line "第 2 张名片（张三）：记入备注：职务、纪念日；未导入：……" into
    // changed, when anything was noted or left out.
    void reportTo(const QString &where, QStringList &changed) const;
};

// Sets contact.postcode or contact.qq from the text a file gave; text that is
// no whole number is appended to 备注 as "邮编：text" or "QQ号码：text" and
// described in changed (prefixed with `where`).
void takePostcode(Contact &contact, const QString &text, const QString &where, QStringList &changed);
void takeQq(Contact &contact, const QString &text, const QString &where, QStringList &changed);

// Appends a line "caption：value" to the contact's 备注.
void appendToNotes(Contact &contact, const QString &caption, const QString &value);

// True when the text holds a Chinese character (CJK unified ideographs).
bool hasChinese(const QString &text);

// "第 3 张名片（张三）" style labels of problems: kind "张名片" or "行".
QString itemLabel(int number, const QString &kind, const QString &name);

}  // namespace qm
