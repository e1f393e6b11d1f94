#pragma once

#include "platform/field_presentation.h"
#include "platform/record_database.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>

namespace qm {

// One contact as stored in the contact file and the category view.
struct Contact {
    QString name;         // 姓名, without spaces
    QString netName;      // 网名
    bool male = true;     // 性别: true "男", false "女"
    double postcode = 0;  // 邮编
    QString phone;        // 电话
    QString employer;     // 工作单位
    double qq = 0;        // 网络呼机, shown as "QQ号码"
    QString born;         // 出生年月, free text
    QString email;        // 电子邮件
    QString homepage;     // 主页
    QString notes;        // 备注
    QByteArray photo;     // 像片, the picture file's bytes; empty for none
    QString homeAddress;  // 家庭地址
    QString category;     // 类别, any text

    bool operator==(const Contact &) const = default;
};

// The fourteen fields of a contact record, in their stored order.
const QList<FieldSpec> &contactFields();

// Field names, as the record files know them.
namespace contactField {
inline QString name() { return QStringLiteral("姓名"); }
inline QString netName() { return QStringLiteral("网名"); }
inline QString sex() { return QStringLiteral("性别"); }
inline QString postcode() { return QStringLiteral("邮编"); }
inline QString phone() { return QStringLiteral("电话"); }
inline QString employer() { return QStringLiteral("工作单位"); }
inline QString qq() { return QStringLiteral("网络呼机"); }
inline QString born() { return QStringLiteral("出生年月"); }
inline QString email() { return QStringLiteral("电子邮件"); }
inline QString homepage() { return QStringLiteral("主页"); }
inline QString notes() { return QStringLiteral("备注"); }
inline QString photo() { return QStringLiteral("像片"); }
inline QString homeAddress() { return QStringLiteral("家庭地址"); }
inline QString category() { return QStringLiteral("类别"); }
}  // namespace contactField

// How the contact fields read wherever a table shows them: 性别 as "男" and
// "女", 网络呼机 headed "QQ号码", 邮编 and 网络呼机 by postcodeText() and qqText().
const FieldPresentation &contactPresentation();

// A Chinese postcode has six digits; the number field drops leading zeros.
constexpr int postcodeDigits = 6;

// 邮编 as shown, printed and written out: six digits ("010020"), empty for 0.
QString postcodeText(double postcode);
// 网络呼机 as shown: its digits, empty for 0.
QString qqText(double qq);

// The current record of the current file, read field by field by name;
// empty values when there is no current record.
Contact readCurrentContact(const RecordDatabase &database);

// The fourteen values in field order, ready for addRecord or modifyRecord.
QVariantList contactValues(const Contact &contact);

// The text with every space removed (names are stored and compared so).
QString withoutSpaces(const QString &text);

}  // namespace qm
