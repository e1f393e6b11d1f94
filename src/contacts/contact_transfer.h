#pragma once

#include "contacts/contact_interchange.h"
#include "platform/record_database.h"

#include <QByteArray>
#include <functional>
#include <optional>

namespace qm {

// The two file formats contacts move in and out by.
enum class ContactFileFormat { VCard, Csv };

// The format a file name's extension names: .vcf or .vcard, .csv (any case).
std::optional<ContactFileFormat> contactFileFormat(const QString &fileName);

ReadContacts readContactBytes(ContactFileFormat format, const QByteArray &bytes);
QByteArray writeContactBytes(ContactFileFormat format, const QList<Contact> &contacts);

// The duplicate rule: the same 姓名 and the same 电话 (one number in common,
// compared by its digits) or the same 电子邮件 (any case); two contacts with
// neither phone nor mail are the same when their names are.
bool isSameContact(const Contact &a, const Contact &b);

// What an import did. With `failed` nothing was added.
struct ImportSummary {
    bool failed = false;
    int added = 0;
    int skipped = 0;        // already present (or twice in the file)
    QStringList changed;    // per contact: what went to 备注 or was left out
    QStringList problems;   // parts of the file not read
    // "导入完成：添加 3 位联系人，跳过 1 位已有的联系人……" with the lines of
    // `changed` and `problems`, at most 20 of them shown; or the failure.
    QString text() const;
};

// Appends one record to the current file; RecordDatabase::addRecord unless
// a caller (a test) puts a failure in its place.
using RecordAppender = std::function<bool(RecordDatabase &, const QVariantList &)>;

// Adds the contacts read to the contact file at path in one transaction,
// skipping those the duplicate rule finds in the file or earlier in the
// list. The file is left open and current at its first record. A file that
// cannot be opened or a write that fails adds nothing (failed).
ImportSummary importContacts(RecordDatabase &database, const QString &path, const QString &password,
                             const ReadContacts &read, const RecordAppender &append = {});

// Every contact of the current record file, in order; its position is kept.
QList<Contact> contactsOfCurrentFile(RecordDatabase &database);

}  // namespace qm
