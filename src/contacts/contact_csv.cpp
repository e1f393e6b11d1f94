/*
 * Reads contacts from CSV files whose headings are the program's own Chinese ones or the English
 * ones of common address-book exports, and writes contacts back in the program's own
 * thirteen-column layout. readContactCsv strips a UTF-8 byte order mark, decodes the text and
 * splits it into rows with csvRows. It then maps each heading of the first row to a Column through
 * headingOf, and contactOfRow turns each later row into a Contact. Values with no field of their
 * own go to the notes through a ContactReport, unknown columns are reported as left out, and both
 * land in result.changed. Rows that cannot be used are listed in result.problems.
 */
#include "contacts/contact_csv.h"

#include "platform/text/gbk.h"

#include <QHash>
#include <QRegularExpression>

namespace qm {

namespace {

// Ignored columns are dropped silently. Other, the default, marks a heading that neither table
// knows, and the row's report names it. ItemLabel and ImService columns give labels to the values
// of their item.
enum class Column { Name, First, Middle, Last, Prefix, Suffix, Phonetic, NetName, Sex, Phone, Email, Qq, Born,
                    Employer, Title, Department, Address, AddressPart, Postcode, Homepage, Category, Labels, Notes,
                    Relation, Event, Im, ImService, Custom, ItemLabel, Ignored, Other };

// What a column holds, and for a numbered one ("Phone 2 - Value") the item
// it belongs to and the label a column without one gives ("Mobile Phone").
struct Heading {
    // Defaults to Other, so a heading missing from both tables comes back as an unknown column.
    Column column = Column::Other;
    QString item;   // "phone 2"; empty for a column of its own
    QString label;  // the Chinese label the heading itself gives
};

Heading plainHeading(const QString &heading)
{
    // The table is built once. Its keys are lowercased and the heading is trimmed and lowercased
    // before lookup, so the case of English headings does not matter.
    static const QHash<QString, Heading> headings = [] {
        QHash<QString, Heading> map;
        const auto add = [&map](Column column, std::initializer_list<const char *> names, const char *label = "") {
            for (const char *name : names)
                map.insert(QString::fromUtf8(name).toLower(), Heading{column, QString(), QString::fromUtf8(label)});
        };
        add(Column::Name, {"姓名", "Name", "Display Name", "Full Name"});
        add(Column::First, {"First Name", "Given Name"});
        add(Column::Middle, {"Middle Name", "Additional Name"});
        add(Column::Last, {"Last Name", "Family Name", "Surname"});
        // A bare "Title" is taken as a name prefix (称谓). Job titles come only from "Job Title" or
        // "Organization Title".
        add(Column::Prefix, {"Name Prefix", "Title"});
        add(Column::Suffix, {"Name Suffix", "Suffix"});
        add(Column::Phonetic, {"Phonetic First Name", "Phonetic Middle Name", "Phonetic Last Name",
                               "Given Name Yomi", "Additional Name Yomi", "Family Name Yomi"});
        add(Column::NetName, {"网名", "Nickname"});
        add(Column::Sex, {"性别", "Gender", "Sex"});
        add(Column::Phone, {"电话", "电话号码", "Phone"});
        // A heading that names the kind of phone labels each of its numbers; "Mobile Phone" gives
        // 手机. A plain "Phone" column gives no label.
        add(Column::Phone, {"手机", "Mobile Phone", "Mobile"}, "手机");
        add(Column::Phone, {"Home Phone", "Home Phone 2"}, "住宅");
        add(Column::Phone, {"Business Phone", "Business Phone 2"}, "单位");
        add(Column::Phone, {"Home Fax"}, "住宅传真");
        add(Column::Phone, {"Business Fax"}, "单位传真");
        add(Column::Phone, {"Other Phone", "Primary Phone"}, "其他");
        add(Column::Phone, {"Car Phone"}, "车载电话");
        add(Column::Phone, {"Company Main Phone"}, "总机");
        add(Column::Phone, {"Pager"}, "寻呼机");
        add(Column::Email, {"电子邮件", "E-mail Address", "E-mail 2 Address", "E-mail 3 Address", "Email",
                            "Email Address", "Primary Email", "Secondary Email"});
        add(Column::Qq, {"QQ号码", "QQ"});
        add(Column::Born, {"出生年月", "生日", "Birthday"});
        add(Column::Employer, {"工作单位", "Company", "Organization", "Organization Name"});
        add(Column::Title, {"Job Title", "Organization Title"});
        add(Column::Department, {"Department", "Organization Department"});
        add(Column::Address, {"家庭地址", "Home Address", "Home Street", "Home City", "Home State",
                              "Home Country/Region"});
        add(Column::Postcode, {"邮编", "Home Postal Code", "Postal Code", "ZIP"});
        add(Column::Homepage, {"主页", "Web Page", "Web Site", "Website", "Personal Web Page"});
        add(Column::Category, {"类别", "Categories"});
        add(Column::Labels, {"Labels", "Group Membership"});
        add(Column::Notes, {"备注", "Notes"});
        // Derived from the name, or the service's own bookkeeping.
        add(Column::Ignored, {"File As", "Short Name", "Maiden Name"});
        return map;
    }();
    return headings.value(heading.trimmed().toLower());
}

// "Phone 1 - Value", "E-mail 2 - Label", "Address 1 - Postal Code", ...
Heading numberedHeading(const QString &kind, const QString &part)
{
    static const QHash<QString, QHash<QString, Column>> kinds = {
        {QStringLiteral("phone"), {{QStringLiteral("value"), Column::Phone}}},
        {QStringLiteral("e-mail"), {{QStringLiteral("value"), Column::Email}}},
        {QStringLiteral("website"), {{QStringLiteral("value"), Column::Homepage}}},
        {QStringLiteral("relation"), {{QStringLiteral("value"), Column::Relation}}},
        {QStringLiteral("event"), {{QStringLiteral("value"), Column::Event}}},
        {QStringLiteral("im"), {{QStringLiteral("value"), Column::Im}, {QStringLiteral("service"), Column::ImService}}},
        {QStringLiteral("custom field"), {{QStringLiteral("value"), Column::Custom}}},
        {QStringLiteral("organization"),
         {{QStringLiteral("name"), Column::Employer}, {QStringLiteral("title"), Column::Title},
          {QStringLiteral("department"), Column::Department}}},
        {QStringLiteral("address"),
         {{QStringLiteral("formatted"), Column::Address}, {QStringLiteral("street"), Column::AddressPart},
          {QStringLiteral("city"), Column::AddressPart}, {QStringLiteral("po box"), Column::AddressPart},
          {QStringLiteral("region"), Column::AddressPart}, {QStringLiteral("country"), Column::AddressPart},
          {QStringLiteral("extended address"), Column::AddressPart},
          {QStringLiteral("postal code"), Column::Postcode}}},
    };
    // An unknown kind gives an Other heading.
    const auto found = kinds.constFind(kind);
    if (found == kinds.cend())
        return {};
    // A label or type part of any known kind becomes ItemLabel. A part the kind does not list
    // becomes Other: "Address 1 - Street" gives AddressPart, while "Phone 1 - Extension" gives
    // Other.
    if (part == QStringLiteral("label") || part == QStringLiteral("type"))
        return {Column::ItemLabel, {}, {}};
    return {found->value(part, Column::Other), {}, {}};
}

Heading headingOf(const QString &text)
{
    // The lazy first group lets the kind hold spaces. "Custom Field 1 - Value" splits into "custom
    // field", "1" and "value", giving the item "custom field 1". A heading without " - ", such as
    // "E-mail 2 Address", falls through to the plain table.
    static const QRegularExpression numbered(QStringLiteral("^(.+?) (\\d+) - (.+)$"));
    if (const QRegularExpressionMatch match = numbered.match(text.trimmed()); match.hasMatch()) {
        const QString kind = match.captured(1).toLower();
        Heading heading = numberedHeading(kind, match.captured(3).toLower());
        // item is set even when the kind is unknown, so all columns of one numbered item share one
        // key for labels, address parts and IM services.
        heading.item = kind + u' ' + match.captured(2);
        return heading;
    }
    return plainHeading(text);
}

// The values of a cell that holds several, " ::: " between them.
QStringList cellValues(const QString &cell)
{
    QStringList values;
    // Blank pieces are dropped, so "a ::: ::: b" gives two values.
    for (const QString &value : cell.split(QStringLiteral(" ::: ")))
        if (!value.trimmed().isEmpty())
            values.append(value.trimmed());
    return values;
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
    // quoted is true inside quotes. anything records that the line had a quote, comma or
    // character, so a line holding only "" or a comma still makes a row while an empty line does
    // not.
    bool quoted = false;
    bool anything = false;
    int quoteLine = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                // A doubled quote is one literal quote. Any other quote ends the quoted part, and
                // the field may go on unquoted after it.
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field.append(u'"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // A newline inside quotes still advances line, so later rows keep their true
                // starting line. The CR of a CRLF is dropped, leaving LF, while a lone CR is kept.
                if (c == u'\n')
                    ++line;
                if (c != u'\r' || i + 1 >= text.size() || text[i + 1] != u'\n')
                    field.append(c);
            }
            continue;
        }
        // A quote opens quoted text wherever it appears, and text already in the field stays, so
        // a"b" reads as ab.
        if (c == u'"') {
            quoted = true;
            quoteLine = line;
            anything = true;
        } else if (c == u',') {
            row.fields.append(field);
            field.clear();
            anything = true;
        } else if (c == u'\n' || c == u'\r') {
            // CRLF counts as one break, and a lone CR ends the line too.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            // Empty lines give no row but still count toward line numbers.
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
    // Only text with a comma, quote or line break is quoted, each quote doubled: say "hi" becomes
    // "say ""hi""".
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

Contact contactOfRow(const QStringList &headingTexts, const QList<Heading> &headings, const Row &row,
                     ReadContacts &result)
{
    Contact contact;
    ContactReport report;
    QString first, middle, last, postcode, qq;
    QStringList phones, titles, departments, phonetic;
    QList<QPair<QString, QString>> extras;        // caption, value for 备注
    QList<QPair<QString, QString>> emails, pages;  // value, label
    QStringList addressOrder;                     // items in column order
    QHash<QString, QStringList> addressPieces;    // item -> its pieces
    QHash<QString, QString> addressFormatted, addressPostcodes, itemLabels, imServices;
    // Fields beyond the headings are ignored, and headings past a short row simply get no value.
    const qsizetype count = std::min(row.fields.size(), headings.size());
    // This first pass gathers item labels and IM services, so a value gets its label even when the
    // label column comes after it.
    for (qsizetype i = 0; i < count; ++i)
        if (headings[i].column == Column::ItemLabel)
            itemLabels.insert(headings[i].item, chineseLabel(row.fields[i]));
        else if (headings[i].column == Column::ImService)
            imServices.insert(headings[i].item, row.fields[i].trimmed());
    for (qsizetype i = 0; i < count; ++i) {
        const QString value = row.fields[i];
        // Blank cells are skipped, so they never overwrite a value another column already gave.
        if (value.trimmed().isEmpty())
            continue;
        const Heading &heading = headings[i];
        // A numbered item takes the label its own Label or Type column gave, while a plain column
        // uses the label from its heading.
        const QString label = heading.item.isEmpty() ? heading.label : itemLabels.value(heading.item);
        // Keeps address items in the order their first column appears; the first one becomes the
        // home address.
        const auto address = [&] {
            if (!addressOrder.contains(heading.item))
                addressOrder.append(heading.item);
        };
        switch (heading.column) {
        case Column::Name: contact.name = value; break;
        case Column::First: first = value.trimmed(); break;
        case Column::Middle: middle = value.trimmed(); break;
        case Column::Last: last = value.trimmed(); break;
        case Column::Prefix: extras.append({QStringLiteral("称谓"), value}); break;
        case Column::Suffix: extras.append({QStringLiteral("名字后缀"), value}); break;
        case Column::Phonetic: phonetic.append(value.trimmed()); break;
        case Column::NetName: contact.netName = value; break;
        case Column::Sex:
            // Anything other than 女, or text starting with F in any case, counts as male. A blank
            // cell was skipped above and leaves the default.
            contact.male = !(value.trimmed() == QStringLiteral("女") || value.trimmed().startsWith(u'F', Qt::CaseInsensitive));
            break;
        case Column::Phone:
            for (const QString &number : cellValues(value))
                phones.append(labelledPhone(label, number));
            break;
        case Column::Email:
            for (const QString &mail : cellValues(value))
                emails.append({mail, label});
            break;
        case Column::Qq: qq = value; break;
        case Column::Born: {
            // A date birthdayText cannot read is kept as its trimmed text rather than dropped.
            const QString date = birthdayText(value);
            contact.born = date.isEmpty() ? value.trimmed() : date;
            break;
        }
        case Column::Employer: contact.employer = value.trimmed(); break;
        case Column::Title: titles.append(value.trimmed()); break;
        case Column::Department: departments.append(value.trimmed()); break;
        case Column::Address:
            address();
            // Several formatted columns of one item are joined by single spaces, with each value's
            // inner whitespace collapsed.
            addressFormatted[heading.item] += (addressFormatted[heading.item].isEmpty() ? "" : " ") +
                                              value.simplified();
            break;
        case Column::AddressPart:
            address();
            addressPieces[heading.item].append(value.simplified());
            break;
        case Column::Postcode:
            address();
            addressPostcodes[heading.item] = value.trimmed();
            break;
        case Column::Homepage:
            for (const QString &page : cellValues(value))
                pages.append({page, label});
            break;
        case Column::Category: contact.category = value; break;
        case Column::Labels:
            for (const QString &group : cellValues(value)) {
                // The first group not starting with * becomes the category when none is set yet,
                // and the others go to the notes under 类别. A Category column later in the row
                // still overwrites it.
                if (group.startsWith(u'*'))  // the service's own groups: all contacts, starred
                    continue;
                if (contact.category.isEmpty())
                    contact.category = group;
                else
                    extras.append({QStringLiteral("类别"), group});
            }
            break;
        case Column::Notes: contact.notes = value; break;
        case Column::Relation:
            extras.append({labelledCaption(QStringLiteral("亲友"), label), value.trimmed()});
            break;
        case Column::Event: {
            const QString date = birthdayText(value);
            extras.append({label.isEmpty() ? QStringLiteral("纪念日") : label, date.isEmpty() ? value.trimmed() : date});
            break;
        }
        case Column::Im: {
            const QString service = imServices.value(heading.item);
            // An IM account on QQ fills an empty QQ number. A further one, or any other service,
            // goes to the notes, captioned with the service or, when none was given, the item
            // label.
            if (service.compare(QStringLiteral("qq"), Qt::CaseInsensitive) == 0 && qq.isEmpty())
                qq = value;
            else
                extras.append({labelledCaption(QStringLiteral("即时通讯"), service.isEmpty() ? label : service),
                               value.trimmed()});
            break;
        }
        case Column::Custom:
            // A custom field labelled qq, in any case, likewise fills an empty QQ number.
            if (label.compare(QStringLiteral("qq"), Qt::CaseInsensitive) == 0 && qq.isEmpty())
                qq = value;
            else
                extras.append({label.isEmpty() ? QStringLiteral("其他") : label, value.trimmed()});
            break;
        case Column::ItemLabel:
        case Column::ImService:
        case Column::Ignored: break;
        // An unknown column is reported by its heading text.
        case Column::Other: report.leaveOut(headingTexts[i].trimmed()); break;
        }
    }
    // Without a name column, the name is built from its parts. Chinese parts run together family
    // name first: 张 and 三 give 张三. Otherwise given name comes first, so Ann, no middle and Lee
    // give "Ann  Lee", which the next line tidies.
    if (contact.name.isEmpty())
        contact.name = hasChinese(last + first) ? last + middle + first : QStringList{first, middle, last}.join(u' ');
    contact.name = hasChinese(contact.name) ? withoutSpaces(contact.name) : contact.name.simplified();
    contact.phone = phones.join(phoneSeparator());
    // Only the first e-mail address and the first homepage fill their fields; the rest go to the
    // notes below with their labels.
    if (!emails.isEmpty())
        contact.email = emails.first().first;
    // Acme and Engineer give "Acme Engineer". With no employer the join starts with a space, which
    // trim removes.
    contact.employer = (QStringList{contact.employer} + departments + titles).join(u' ').trimmed();
    if (!pages.isEmpty())
        contact.homepage = pages.first().first;
    for (qsizetype i = 0; i < addressOrder.size(); ++i) {
        const QString &item = addressOrder[i];
        // Formatted text is preferred over the joined pieces. The first item's postcode goes to
        // takePostcode, and later items go to the notes with their postcode appended unless the
        // text already contains it.
        QString text = addressFormatted.value(item);
        if (text.isEmpty())
            text = addressPieces.value(item).join(u' ');
        if (i == 0) {
            contact.homeAddress = text;
            postcode = addressPostcodes.value(item);
            continue;
        }
        const QString code = addressPostcodes.value(item);
        extras.append({labelledCaption(QStringLiteral("地址"), itemLabels.value(item)),
                       code.isEmpty() || text.contains(code) ? text : text + u' ' + code});
    }
    for (qsizetype i = 1; i < emails.size(); ++i)
        report.note(contact, labelledCaption(QStringLiteral("电子邮件"), emails[i].second), emails[i].first);
    for (qsizetype i = 1; i < pages.size(); ++i)
        report.note(contact, labelledCaption(QStringLiteral("主页"), pages[i].second), pages[i].first);
    if (!phonetic.isEmpty())
        report.note(contact, QStringLiteral("姓名读音"), phonetic.join(u' '));
    for (const auto &[caption, value] : extras)
        report.note(contact, caption, value);
    // where, built from the row's line and the name, goes with result.changed to takePostcode,
    // takeQq and the report.
    const QString where = itemLabel(row.line, QStringLiteral("行"), contact.name);
    takePostcode(contact, postcode, where, result.changed);
    takeQq(contact, qq, where, result.changed);
    // A row without a name is reported by the caller as not imported, so its notes are not
    // reported here.
    if (!contact.name.isEmpty())
        report.reportTo(where, result.changed);
    return contact;
}

}  // namespace

ReadContacts readContactCsv(const QByteArray &bytes)
{
    ReadContacts result;
    // These three bytes are the UTF-8 byte order mark that writeContactCsv puts in front. They are
    // removed before decoding.
    const QString text = decodeUserText(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    const QList<Row> rows = csvRows(text, result.problems);
    // A file whose only text is an unclosed quote on its first line gets both the quote message
    // and this one.
    if (rows.isEmpty()) {
        result.problems.append(QStringLiteral("文件是空的"));
        return result;
    }
    const QStringList &headingTexts = rows.first().fields;
    QList<Heading> headings;
    QList<Column> columns;
    for (const QString &text : headingTexts) {
        headings.append(headingOf(text));
        columns.append(headings.last().column);
    }
    // A file needs a name, given-name or family-name column; a middle-name column alone is not
    // enough.
    if (!columns.contains(Column::Name) && !columns.contains(Column::First) && !columns.contains(Column::Last)) {
        result.problems.append(QStringLiteral("第 1 行：没有姓名一栏，不是联系人的 CSV 文件"));
        return result;
    }
    // Row 0 holds the headings. Each data row keeps its own file line for the messages.
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const Contact contact = contactOfRow(headingTexts, headings, rows[i], result);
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
    // Every heading here is known to plainHeading, so a written file reads back into the same
    // fields. Lines end in CRLF.
    QString text = QStringLiteral("姓名,网名,性别,出生年月,电话,电子邮件,QQ号码,工作单位,家庭地址,邮编,主页,类别,备注\r\n");
    for (const Contact &contact : contacts) {
        // The order must match the heading line. Sex is written 男 or 女, which reading maps back.
        const QStringList fields = {
            contact.name,     contact.netName,     contact.male ? QStringLiteral("男") : QStringLiteral("女"),
            contact.born,     contact.phone,       contact.email,
            qqText(contact.qq), contact.employer,  contact.homeAddress,
            postcodeText(contact.postcode), contact.homepage, contact.category,
            contact.notes,
        };
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i)
                text += u',';
            text += csvField(fields[i]);
        }
        text += QStringLiteral("\r\n");
    }
    // The byte order mark goes in front of the UTF-8 text, and readContactCsv strips it again.
    return "\xEF\xBB\xBF" + text.toUtf8();
}

}  // namespace qm
