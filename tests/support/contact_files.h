#pragma once

#include "contacts/contact_record.h"
#include "support/fake_services.h"

#include <QList>

namespace qm::test {

// Gives the fixture's program a contact file and a category view with the
// contact record's fields and the receive account file, all keyed with the
// empty password; the contact file holds `contacts` in order, the category
// view nothing. No file is left open.
bool prepareContactFiles(ShellFixture &fixture, const QList<Contact> &contacts);

// A contact with a name and a category, every other field empty.
Contact contactNamed(const QString &name, const QString &category = {});

// A contact with every field filled (a photo, numbers, a trailing space in
// its net name), in the category "同学".
Contact fullContact();

// The contacts stored in a record file, in order.
QList<Contact> storedContacts(RecordDatabase &database, const QString &path);

// The bytes of a small PNG picture of one colour.
QByteArray pictureBytes(Qt::GlobalColor color);

}  // namespace qm::test
