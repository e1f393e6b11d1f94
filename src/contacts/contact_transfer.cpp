/*
 * Moves contacts between record files and vCard or CSV bytes, choosing the format from a file's
 * extension. The duplicate rule compares a ContactKey (phone digit strings plus lower-cased mail),
 * grouped per space-free name inside KnownContacts. importContacts first fills KnownContacts from
 * the file's existing records. It then appends the new ones inside held writes and adds each
 * appended contact to the set, so repeats within the imported list are skipped too. Any failed
 * write or commit closes the file and reports nothing added.
 */
#include "contacts/contact_transfer.h"

#include "contacts/contact_csv.h"
#include "contacts/vcard.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace qm {

namespace {

// Splits on the listed separators and keeps only the digits of each part. For example,
// "010-1234，139 0000" gives {"0101234", "1390000"}; a part without digits adds nothing.
QSet<QString> phoneNumbers(const QString &phone)
{
    static const QRegularExpression separators(QStringLiteral("[,，;；/、]"));
    QSet<QString> numbers;
    for (const QString &part : phone.split(separators, Qt::SkipEmptyParts)) {
        QString digits;
        for (QChar c : part)
            if (c.isDigit())
                digits.append(c);
        if (!digits.isEmpty())
            numbers.insert(digits);
    }
    return numbers;
}

// What the duplicate rule compares of one contact.
struct ContactKey {
    QSet<QString> phones;
    QString email;

    explicit ContactKey(const Contact &contact)
        : phones(phoneNumbers(contact.phone)), email(contact.email.trimmed().toLower())
    {
    }
    bool same(const ContactKey &other) const
    {
        // Two keys that are both empty count as the same, so name-only contacts with equal names
        // are duplicates; one empty key against a filled one is not.
        if (phones.isEmpty() && email.isEmpty() && other.phones.isEmpty() && other.email.isEmpty())
            return true;
        // The empty check stops two contacts whose mail is blank from matching on that blank
        // alone.
        return phones.intersects(other.phones) || (!email.isEmpty() && email == other.email);
    }
};

class KnownContacts {
public:
    bool contains(const Contact &contact) const
    {
        const ContactKey key(contact);
        // Only contacts under the same space-free name are compared, so the per-name lists stay
        // short.
        const auto found = byName_.constFind(withoutSpaces(contact.name));
        if (found == byName_.cend())
            return false;
        for (const ContactKey &known : *found)
            if (known.same(key))
                return true;
        return false;
    }
    void add(const Contact &contact) { byName_[withoutSpaces(contact.name)].append(ContactKey(contact)); }

private:
    QHash<QString, QList<ContactKey>> byName_;
};

}  // namespace

std::optional<ContactFileFormat> contactFileFormat(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QStringLiteral("vcf") || suffix == QStringLiteral("vcard"))
        return ContactFileFormat::VCard;
    if (suffix == QStringLiteral("csv"))
        return ContactFileFormat::Csv;
    return std::nullopt;
}

ReadContacts readContactBytes(ContactFileFormat format, const QByteArray &bytes)
{
    return format == ContactFileFormat::VCard ? readVCards(bytes) : readContactCsv(bytes);
}

QByteArray writeContactBytes(ContactFileFormat format, const QList<Contact> &contacts)
{
    return format == ContactFileFormat::VCard ? writeVCards(contacts) : writeContactCsv(contacts);
}

bool isSameContact(const Contact &a, const Contact &b)
{
    return withoutSpaces(a.name) == withoutSpaces(b.name) && ContactKey(a).same(ContactKey(b));
}

QString ImportSummary::text() const
{
    if (failed)
        return QStringLiteral("导入失败：联系人文件无法写入，没有加入任何联系人。");
    // The counts come first, and the extra clauses appear only when there is something to count.
    QString text = QStringLiteral("导入完成：添加 %1 位联系人，跳过 %2 位已有的联系人").arg(added).arg(skipped);
    if (!changed.isEmpty())
        text += QStringLiteral("，%1 位联系人有内容记入备注或未导入").arg(changed.size());
    if (!problems.isEmpty())
        text += QStringLiteral("，%1 处内容无法读出").arg(problems.size());
    text += QStringLiteral("。");
    constexpr int shownLines = 20;
    // The changed lines come before the problem lines. With 25 lines in all, the first 20 are
    // listed and the tail reads "另有 5 条未列出".
    const QStringList lines = changed + problems;
    for (qsizetype i = 0; i < lines.size() && i < shownLines; ++i)
        text += u'\n' + lines[i];
    if (lines.size() > shownLines)
        text += QStringLiteral("\n……另有 %1 条未列出。").arg(lines.size() - shownLines);
    return text;
}

QList<Contact> contactsOfCurrentFile(RecordDatabase &database)
{
    // The cursor position is saved because the loop walks the whole file; goTo puts it back
    // afterwards.
    const int position = database.recordNumber();
    QList<Contact> contacts;
    contacts.reserve(database.recordCount());
    for (database.goFirst(); !database.afterLast(); database.skip(1))
        contacts.append(readCurrentContact(database));
    database.goTo(position);
    return contacts;
}

ImportSummary importContacts(RecordDatabase &database, const QString &path, const QString &password,
                             const ReadContacts &read, const RecordAppender &append)
{
    ImportSummary summary;
    // The reader's notes are copied before the open, so a failed open still reports what the
    // reading found.
    summary.changed = read.changed;
    summary.problems = read.problems;
    if (!database.open(path, password)) {
        summary.failed = true;
        return summary;
    }
    database.makeCurrent(path);
    KnownContacts known;
    // Existing records are loaded before anything is appended, so the rule also catches contacts
    // already in the file.
    for (const Contact &contact : contactsOfCurrentFile(database))
        known.add(contact);
    const RecordAppender appendRecord =
        append ? append : [](RecordDatabase &target, const QVariantList &values) { return target.addRecord(values); };
    // The writes are held as one batch. If holding fails, written starts false, the loop never
    // runs and the import counts as failed.
    bool written = database.holdWrites();
    for (qsizetype i = 0; written && i < read.contacts.size(); ++i) {
        const Contact &contact = read.contacts[i];
        if (known.contains(contact)) {
            ++summary.skipped;
            continue;
        }
        written = appendRecord(database, contactValues(contact));
        // The contact is recorded as known once appended, so a second copy later in the same list
        // is counted as skipped.
        known.add(contact);
        ++summary.added;
    }
    if (!written || !database.commitWrites()) {
        database.close(path);  // discards the held writes
        summary.failed = true;
        // added is reset to 0 because closing the file throws away every held append, even ones
        // that had succeeded.
        summary.added = 0;
        return summary;
    }
    database.goFirst();
    return summary;
}

}  // namespace qm
