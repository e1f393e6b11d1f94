/*
 * Test helpers for contact record files: prepareContactFiles rebuilds the contact file and
 * category view empty, readies the fixture's user files and adds the given contacts;
 * storedContacts reads a file's contacts back while restoring which file is current, its record
 * position and its open state; the rest build contacts and small pictures to store.
 */
#include "support/contact_files.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

namespace qm::test {

bool prepareContactFiles(ShellFixture &fixture, const QList<Contact> &contacts)
{
    AppContext &context = fixture.context;
    RecordDatabase &database = context.database;
    // Every file is closed first, so the files below can be removed and recreated.
    database.closeAll();
    const QString friends = context.dataPath(QStringLiteral("friend"));
    const QString categoryView = context.dataPath(QStringLiteral("friend0"));
    for (const QString &path : {friends, categoryView}) {
        // Removing the old .edb first makes each file start without records.
        QFile::remove(path + QStringLiteral(".edb"));
        if (!RecordDatabase::create(path, QString(), contactFields()))
            return false;
    }
    // With prepareUserFiles(0) failing or the contact file not opening, no contact is added.
    if (!fixture.prepareUserFiles(0) || !database.open(friends, QString()))
        return false;
    database.makeCurrent(friends);
    bool added = true;
    for (const Contact &contact : contacts)
        added = database.addRecord(contactValues(contact)) && added;
    database.closeAll();
    return added;
}

Contact contactNamed(const QString &name, const QString &category)
{
    Contact contact;
    contact.name = name;
    contact.category = category;
    return contact;
}

QList<Contact> storedContacts(RecordDatabase &database, const QString &path)
{
    // Keeps the current path and whether path was already open, so both can be put back at the
    // end.
    const QString kept = database.currentPath();
    const bool wasOpen = database.isOpen(path);
    QList<Contact> contacts;
    if (!wasOpen && !database.open(path, QString()))
        return contacts;
    database.makeCurrent(path);
    const int position = database.recordNumber();
    // Records are numbered from 1 to recordCount, so an empty file gives an empty list.
    for (int number = 1; number <= database.recordCount(); ++number) {
        database.goTo(number);
        contacts.append(readCurrentContact(database));
    }
    // Returns to the position held before the walk, then closes the file only if this call opened
    // it.
    database.goTo(position);
    if (!wasOpen)
        database.close(path);
    database.makeCurrent(kept);
    return contacts;
}

QByteArray pictureBytes(Qt::GlobalColor color)
{
    QImage image(6, 6, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

Contact fullContact()
{
    Contact contact;
    contact.name = QStringLiteral("张三");
    contact.netName = QStringLiteral("小张 ");
    contact.male = true;
    contact.postcode = 100080;
    contact.phone = QStringLiteral("010-62345678");
    contact.employer = QStringLiteral("北京大学");
    contact.qq = 123456789012;
    contact.born = QStringLiteral("1980年5月");
    contact.email = QStringLiteral("zhang@example.cn");
    contact.homepage = QStringLiteral("zhang.example.cn");
    contact.notes = QStringLiteral("爱好：围棋");
    contact.photo = pictureBytes(Qt::red);
    contact.homeAddress = QStringLiteral("海淀区 1 号");
    contact.category = QStringLiteral("同学");
    return contact;
}

}  // namespace qm::test
