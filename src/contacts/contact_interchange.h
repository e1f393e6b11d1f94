#pragma once

#include "contacts/contact_record.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qm {

// Contacts read from a file another program wrote, with what the reading
// could not take as it stood: each problem names the card or row and the
// line ("第 3 张名片（张三）第 12 行：……"). A value that a number field
// cannot hold (a 邮编 or QQ号码 with letters) is kept in 备注 and listed in
// `changed`; unreadable parts are left out and listed in `problems`.
struct ReadContacts {
    QList<Contact> contacts;
    QStringList problems;
    QStringList changed;
};

// How several numbers of one contact stand in its 电话 field.
inline QString phoneSeparator() { return QStringLiteral("，"); }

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
