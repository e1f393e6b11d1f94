/*
 * Lists the contact file's fields and how the record editor presents them, and converts between a
 * Contact and the current record. readCurrentContact reads each field by name, while contactValues
 * returns the values by position. The two therefore share one order: name, net name, sex,
 * postcode, phone, employer, qq, born, email, homepage, notes, photo, home address, category.
 */
#include "contacts/contact_record.h"

#include "platform/text/number_text.h"

namespace qm {

const QList<FieldSpec> &contactFields()
{
    // Postcode and qq are Number fields, held as doubles in Contact; sex is Logical and the photo
    // is Bytes.
    static const QList<FieldSpec> fields = {
        {contactField::name(), FieldType::Text},      {contactField::netName(), FieldType::Text},
        {contactField::sex(), FieldType::Logical},    {contactField::postcode(), FieldType::Number},
        {contactField::phone(), FieldType::Text},     {contactField::employer(), FieldType::Text},
        {contactField::qq(), FieldType::Number},      {contactField::born(), FieldType::Text},
        {contactField::email(), FieldType::Text},     {contactField::homepage(), FieldType::Text},
        {contactField::notes(), FieldType::Text},     {contactField::photo(), FieldType::Bytes},
        {contactField::homeAddress(), FieldType::Text}, {contactField::category(), FieldType::Text},
    };
    return fields;
}

const FieldPresentation &contactPresentation()
{
    // QQ gets the caption QQ号码, and the logical sex shows as 男 and 女. Postcode and qq get the
    // digit counts postcodeDigits and 0, the same ones postcodeText and qqText pass to codeText.
    static const FieldPresentation presentation{
        {{contactField::qq(), QStringLiteral("QQ号码")}},
        {{contactField::sex(), {QStringLiteral("男"), QStringLiteral("女")}}},
        {{contactField::postcode(), {postcodeDigits}}, {contactField::qq(), {0}}},
    };
    return presentation;
}

QString postcodeText(double postcode)
{
    return codeText(postcode, postcodeDigits);
}

QString qqText(double qq)
{
    return codeText(qq, 0);
}

Contact readCurrentContact(const RecordDatabase &database)
{
    Contact contact;
    contact.name = database.field(contactField::name()).toString();
    contact.netName = database.field(contactField::netName()).toString();
    contact.male = database.field(contactField::sex()).toBool();
    contact.postcode = database.field(contactField::postcode()).toDouble();
    contact.phone = database.field(contactField::phone()).toString();
    contact.employer = database.field(contactField::employer()).toString();
    contact.qq = database.field(contactField::qq()).toDouble();
    contact.born = database.field(contactField::born()).toString();
    contact.email = database.field(contactField::email()).toString();
    contact.homepage = database.field(contactField::homepage()).toString();
    contact.notes = database.field(contactField::notes()).toString();
    contact.photo = database.field(contactField::photo()).toByteArray();
    contact.homeAddress = database.field(contactField::homeAddress()).toString();
    contact.category = database.field(contactField::category()).toString();
    return contact;
}

QVariantList contactValues(const Contact &contact)
{
    // Positional: a value moved here lands in another field of the added record.
    return {contact.name,     contact.netName, contact.male,     contact.postcode, contact.phone,
            contact.employer, contact.qq,      contact.born,     contact.email,    contact.homepage,
            contact.notes,    contact.photo,   contact.homeAddress, contact.category};
}

QString withoutSpaces(const QString &text)
{
    QString result = text;
    // Only the ASCII space is removed; tabs and full-width spaces stay.
    result.remove(QLatin1Char(' '));
    return result;
}

}  // namespace qm
