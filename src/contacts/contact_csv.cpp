#include "contacts/contact_csv.h"

#include "platform/text/gbk.h"
#include "platform/text/number_text.h"

#include <QHash>

namespace qm {

namespace {

enum class Column { Name, First, Middle, Last, NetName, Sex, Phone, Email, Qq, Born, Employer, Address, Postcode,
                    Homepage, Category, Notes, Other };

Column columnFor(const QString &heading)
{
    static const QHash<QString, Column> columns = [] {
        QHash<QString, Column> map;
        const auto add = [&map](Column column, std::initializer_list<const char *> names) {
            for (const char *name : names)
                map.insert(QString::fromUtf8(name).toLower(), column);
        };
        add(Column::Name, {"姓名", "Name", "Display Name", "Full Name"});
        add(Column::First, {"First Name", "Given Name"});
        add(Column::Middle, {"Middle Name", "Additional Name"});
        add(Column::Last, {"Last Name", "Family Name", "Surname"});
        add(Column::NetName, {"网名", "Nickname"});
        add(Column::Sex, {"性别", "Gender", "Sex"});
        add(Column::Phone, {"电话", "电话号码", "手机", "Mobile Phone", "Home Phone", "Home Phone 2", "Business Phone",
                            "Business Phone 2", "Primary Phone", "Other Phone", "Phone", "Mobile", "Phone 1 - Value",
                            "Phone 2 - Value", "Phone 3 - Value", "Car Phone", "Company Main Phone"});
        add(Column::Email, {"电子邮件", "E-mail Address", "E-mail 2 Address", "E-mail 3 Address", "E-mail 1 - Value",
                            "E-mail 2 - Value", "Email", "Email Address", "Primary Email", "Secondary Email"});
        add(Column::Qq, {"QQ号码", "QQ"});
        add(Column::Born, {"出生年月", "生日", "Birthday"});
        add(Column::Employer, {"工作单位", "Company", "Organization", "Organization 1 - Name"});
        add(Column::Address, {"家庭地址", "Home Address", "Home Street", "Home City", "Home State",
                              "Home Country/Region", "Address 1 - Formatted"});
        add(Column::Postcode, {"邮编", "Home Postal Code", "Postal Code", "ZIP", "Address 1 - Postal Code"});
        add(Column::Homepage, {"主页", "Web Page", "Web Site", "Website", "Personal Web Page", "Website 1 - Value"});
        add(Column::Category, {"类别", "Categories", "Group Membership"});
        add(Column::Notes, {"备注", "Notes"});
        return map;
    }();
    return columns.value(heading.trimmed().toLower(), Column::Other);
}

struct Row {
    int line = 0;  // the line on which the row starts
    QStringList fields;
};

// Splits CSV text into rows; a quote left open ends the text and is reported.
QList<Row> csvRows(const QString &text, QStringList &problems)
{
    QList<Row> rows;
    Row row{1, {}};
    QString field;
    int line = 1;
    bool quoted = false;
    bool anything = false;
    int quoteLine = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field.append(u'"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == u'\n')
                    ++line;
                if (c != u'\r' || i + 1 >= text.size() || text[i + 1] != u'\n')
                    field.append(c);
            }
            continue;
        }
        if (c == u'"') {
            quoted = true;
            quoteLine = line;
            anything = true;
        } else if (c == u',') {
            row.fields.append(field);
            field.clear();
            anything = true;
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            if (anything || !field.isEmpty()) {
                row.fields.append(field);
                rows.append(row);
            }
            field.clear();
            anything = false;
            row = Row{++line, {}};
        } else {
            field.append(c);
            anything = true;
        }
    }
    if (quoted)
        problems.append(QStringLiteral("第 %1 行：引号没有结束，其后的内容未导入").arg(quoteLine));
    else if (anything || !field.isEmpty()) {
        row.fields.append(field);
        rows.append(row);
    }
    return rows;
}

QString csvField(const QString &text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

Contact contactOfRow(const QStringList &headings, const QList<Column> &columns, const Row &row, ReadContacts &result)
{
    Contact contact;
    QString first, middle, last, postcode, qq;
    QStringList phones, emails, addresses;
    QList<qsizetype> others;
    for (qsizetype i = 0; i < row.fields.size() && i < columns.size(); ++i) {
        const QString value = row.fields[i];
        if (value.trimmed().isEmpty())
            continue;
        switch (columns[i]) {
        case Column::Name: contact.name = value; break;
        case Column::First: first = value; break;
        case Column::Middle: middle = value; break;
        case Column::Last: last = value; break;
        case Column::NetName: contact.netName = value; break;
        case Column::Sex:
            contact.male = !(value.trimmed() == QStringLiteral("女") || value.trimmed().startsWith(u'F', Qt::CaseInsensitive));
            break;
        case Column::Phone: phones.append(value.trimmed()); break;
        case Column::Email: emails.append(value.trimmed()); break;
        case Column::Qq: qq = value; break;
        case Column::Born: contact.born = value; break;
        case Column::Employer: contact.employer = value; break;
        case Column::Address: addresses.append(value); break;
        case Column::Postcode: postcode = value; break;
        case Column::Homepage: contact.homepage = value; break;
        case Column::Category: contact.category = value; break;
        case Column::Notes: contact.notes = value; break;
        case Column::Other: others.append(i); break;
        }
    }
    if (contact.name.isEmpty())
        contact.name = hasChinese(last + first) ? last + middle + first : first + middle + last;
    contact.name = withoutSpaces(contact.name);
    contact.phone = phones.join(phoneSeparator());
    contact.email = emails.value(0);
    contact.homeAddress = addresses.join(u' ');
    for (qsizetype i = 1; i < emails.size(); ++i)
        appendToNotes(contact, QStringLiteral("电子邮件"), emails[i]);
    for (qsizetype index : others)
        appendToNotes(contact, headings[index].trimmed(), row.fields[index]);
    const QString where = itemLabel(row.line, QStringLiteral("行"), contact.name);
    takePostcode(contact, postcode, where, result.changed);
    takeQq(contact, qq, where, result.changed);
    return contact;
}

}  // namespace

ReadContacts readContactCsv(const QByteArray &bytes)
{
    ReadContacts result;
    const QString text = decodeUserText(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    const QList<Row> rows = csvRows(text, result.problems);
    if (rows.isEmpty()) {
        result.problems.append(QStringLiteral("文件是空的"));
        return result;
    }
    const QStringList &headings = rows.first().fields;
    QList<Column> columns;
    for (const QString &heading : headings)
        columns.append(columnFor(heading));
    if (!columns.contains(Column::Name) && !columns.contains(Column::First) && !columns.contains(Column::Last)) {
        result.problems.append(QStringLiteral("第 1 行：没有姓名一栏，不是联系人的 CSV 文件"));
        return result;
    }
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const Contact contact = contactOfRow(headings, columns, rows[i], result);
        if (contact.name.isEmpty())
            result.problems.append(itemLabel(rows[i].line, QStringLiteral("行"), QString()) +
                                   QStringLiteral("：没有姓名，未导入"));
        else
            result.contacts.append(contact);
    }
    return result;
}

QByteArray writeContactCsv(const QList<Contact> &contacts)
{
    QString text = QStringLiteral("姓名,网名,性别,出生年月,电话,电子邮件,QQ号码,工作单位,家庭地址,邮编,主页,类别,备注\r\n");
    const auto number = [](double value) { return value != 0 ? plainDecimal(value) : QString(); };
    for (const Contact &contact : contacts) {
        const QStringList fields = {
            contact.name,     contact.netName,     contact.male ? QStringLiteral("男") : QStringLiteral("女"),
            contact.born,     contact.phone,       contact.email,
            number(contact.qq), contact.employer,  contact.homeAddress,
            number(contact.postcode), contact.homepage, contact.category,
            contact.notes,
        };
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i)
                text += u',';
            text += csvField(fields[i]);
        }
        text += QStringLiteral("\r\n");
    }
    return "\xEF\xBB\xBF" + text.toUtf8();
}

}  // namespace qm
