/*
 * Keeps the mail store, a message file and an attachment file linked by each message's unique id,
 * which attachment records hold in OwnerIdField. The readers readStoredRows and
 * readStoredIdentities open connections of their own. MailStoreWriter appends with held writes and
 * commits attachments before messages, while removeStoredMessages and makeMailStoreWhole delete
 * records through removeRecords. Writes that span both files are bracketed by a mark file beside
 * the message file, set and synced first and removed last, so that makeMailStoreWhole can tell an
 * interrupted run. A second list file beside it holds the ids deleted on this computer only.
 */
#include "mail/mail_store.h"

#include "platform/field_presentation.h"
#include "platform/files/durable_file.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>

namespace qm {

namespace {

// The fields of a mail list row, in its column order.
constexpr std::initializer_list<int> kMessageRowFields = {
    SenderField, SubjectField, DateField, SenderAddressField, ReplyToField,
    MessageSizeField, AttachmentCountField, UniqueIdField};

// The cells of a record's fields, in the given order, as every list and
// grid shows a field's value; valueOf(n) gives the value of field n.
QStringList shownValues(const QList<FieldSpec> &fields, const std::function<QVariant(int)> &valueOf,
                        std::initializer_list<int> fieldNumbers)
{
    const FieldPresentation presentation;
    QStringList cells;
    for (const int field : fieldNumbers)
        cells.append(presentation.valueText(fields.value(field - 1), valueOf(field)));
    return cells;
}

// The same of the current record.
QStringList shownFields(const RecordDatabase &database, std::initializer_list<int> fieldNumbers)
{
    return shownValues(database.fields(), [&database](int field) { return database.field(field); }, fieldNumbers);
}

// The mark of a retrieval under way, beside the message file.
QString unfinishedMark(const QString &messagePath) { return messagePath + QStringLiteral(".unfinished"); }

// Sets the mark on the disk, before the first write it covers.
bool setUnfinishedMark(const QString &messagePath)
{
    const QString mark = unfinishedMark(messagePath);
    // The empty file is synced and then its folder, so the mark's directory entry is on the disk
    // before any write it covers.
    return writeWholeFile(mark, QByteArray()) && syncFile(mark) && syncFolder(QFileInfo(mark).path());
}

// The identifiers of the messages deleted from this computer only, one a line.
QString deletedHereOnlyList(const QString &messagePath) { return messagePath + QStringLiteral(".deleted"); }

QSet<QString> readDeletedHereOnly(const QString &messagePath)
{
    QFile file(deletedHereOnlyList(messagePath));
    QSet<QString> ids;
    if (!file.open(QIODevice::ReadOnly))
        return ids;
    // Empty pieces, such as the one after the final newline, are skipped.
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            ids.insert(QString::fromUtf8(line));
    }
    return ids;
}

bool removeUnfinishedMark(const QString &messagePath)
{
    const QString mark = unfinishedMark(messagePath);
    return QFile::remove(mark) && syncFolder(QFileInfo(mark).path());
}

// Removes the records of the current file for which drop() is true.
void removeRecords(RecordDatabase &database, const std::function<bool()> &drop)
{
    bool marked = false;
    // Records are marked during the scan and packed once after it, not at all when nothing
    // matched; everything stays held until commitWrites.
    database.holdWrites();
    for (database.goFirst(); !database.afterLast(); database.skip(1)) {
        if (drop()) {
            database.markDeleted();
            marked = true;
        }
    }
    if (marked)
        database.pack();
    database.commitWrites();
}

}  // namespace

QStringList messageRowCells(const RecordDatabase &database)
{
    return shownFields(database, kMessageRowFields);
}

QStringList attachmentRowCells(const RecordDatabase &database)
{
    return shownFields(database, {FileNameField, ContentTypeField, AttachmentSizeField, EncodingField, EmbeddedField});
}

bool listsAbove(const StoredMessageRow &a, const StoredMessageRow &b)
{
    // A dated row goes above an undated one, whatever the dates.
    if (a.date.isValid() != b.date.isValid())
        return a.date.isValid();
    if (a.date != b.date)
        return a.date > b.date;
    // For example, of two rows with the same date at records 4 and 9, record 9 lists first.
    return a.record > b.record;
}

QList<StoredMessageRow> readStoredRows(const QString &messagePath)
{
    RecordDatabase database;
    QList<StoredMessageRow> rows;
    if (!database.open(messagePath, QString()))
        return rows;
    database.makeCurrent(messagePath);
    rows.reserve(database.recordCount());
    // The recordCount check ends the loop at once on an empty file.
    for (database.goFirst(); !database.afterLast() && database.recordCount() > 0; database.skip(1))
        rows.append({database.recordNumber(), database.field(DateField).toDateTime(), messageRowCells(database)});
    std::sort(rows.begin(), rows.end(), listsAbove);
    return rows;
}

QString messageIdentity(const QString &messageId, const QDateTime &date, const QString &senderAddress,
                        const QString &subject)
{
    // Dates are put in UTC, so one instant given with different offsets yields the same text.
    const QString when = date.toUTC().toString(Qt::ISODate);
    if (!messageId.isEmpty())
        return messageId + u'\n' + when;
    // This form starts with a newline, where the other form starts with the non-empty Message-ID.
    return u'\n' + when + u'\n' + senderAddress + u'\n' + subject;
}

QString messageIdentity(const Pop3Message &message)
{
    return messageIdentity(message.messageId, message.date, message.senderAddress, message.subject);
}

StoredIdentities readStoredIdentities(const QString &messagePath)
{
    RecordDatabase database;
    StoredIdentities stored;
    if (!database.open(messagePath, QString()))
        return stored;
    stored.uniqueIds = readDeletedHereOnly(messagePath);
    database.makeCurrent(messagePath);
    for (database.goFirst(); !database.afterLast() && database.recordCount() > 0; database.skip(1)) {
        stored.uniqueIds.insert(database.field(UniqueIdField).toString());
        // ExtraField holds the Message-ID, as MailStoreWriter::append stores it.
        stored.identities.insert(messageIdentity(database.field(ExtraField).toString(),
                                                 database.field(DateField).toDateTime(),
                                                 database.field(SenderAddressField).toString(),
                                                 database.field(SubjectField).toString()));
    }
    return stored;
}

bool rememberDeletedHereOnly(const QString &messagePath, const QSet<QString> &uniqueIds)
{
    // Old and new ids are merged and sorted, and the list is rewritten whole through a
    // ReplacementFile.
    QStringList ids = (readDeletedHereOnly(messagePath) | uniqueIds).values();
    std::sort(ids.begin(), ids.end());
    ReplacementFile list(deletedHereOnlyList(messagePath));
    // write gives -1 on error; the trailing newline ends the last id's line.
    return list.open() && list.device().write(ids.join(u'\n').toUtf8() + '\n') >= 0 && list.commit();
}

bool removeStoredMessages(const QString &messagePath, const QString &attachmentPath, const QSet<QString> &uniqueIds)
{
    RecordDatabase database;
    // The mark is set before either file is opened for writing.
    if (!setUnfinishedMark(messagePath) || !database.open(messagePath, QString())
        || !database.open(attachmentPath, QString()))
        return false;
    database.makeCurrent(messagePath);
    removeRecords(database, [&] { return uniqueIds.contains(database.field(UniqueIdField).toString()); });
    database.makeCurrent(attachmentPath);
    removeRecords(database, [&] { return uniqueIds.contains(database.field(OwnerIdField).toString()); });
    database.closeAll();
    // The mark goes only after both files are rewritten; when an earlier step fails it stays for
    // makeMailStoreWhole.
    return removeUnfinishedMark(messagePath);
}

MailStoreWriter::MailStoreWriter(const QString &messagePath, const QString &attachmentPath)
    : messagePath_(messagePath), attachmentPath_(attachmentPath)
{
}

bool MailStoreWriter::open()
{
    // Appending never reads the records the store holds.
    return setUnfinishedMark(messagePath_) && database_.open(messagePath_, QString(), RecordLoading::WhenNeeded)
        && database_.open(attachmentPath_, QString(), RecordLoading::WhenNeeded);
}

int MailStoreWriter::append(const Pop3Message &message, qint64 listedSize, const QString &uniqueId)
{
    // Writes are held on both files before anything is added, so no part of this message reaches a
    // reader before commit().
    database_.makeCurrent(attachmentPath_);
    database_.holdWrites();
    database_.makeCurrent(messagePath_);
    database_.holdWrites();
    const QVariantList values = {message.senderName, message.subject, message.date, message.senderAddress,
                                 message.replyTo, qint64(message.attachments.size()), message.plainBody,
                                 message.htmlBody, message.messageId, listedSize, uniqueId};
    // On failure 0 is returned before any attachment record is added.
    if (!database_.addRecord(values))
        return 0;
    const int record = database_.recordNumber();
    // The row cells come from values, not from the store: values.value(field - 1) maps a 1-based
    // field number to its entry, so the cell text matches what readStoredRows shows for the same
    // record.
    lastRowCells_ = shownValues(database_.fields(), [&values](int field) { return values.value(field - 1); },
                                kMessageRowFields);
    database_.makeCurrent(attachmentPath_);
    for (const Pop3Attachment &attachment : message.attachments)
        database_.addRecord({attachment.name(), attachment.contentType, attachment.size(), attachment.transferEncoding,
                             attachment.embedded, attachment.data, uniqueId});
    return record;
}

bool MailStoreWriter::commit()
{
    bool committed = true;
    for (const QString &path : {attachmentPath_, messagePath_}) {
        database_.makeCurrent(path);
        // commitWrites is called before the &&, so the message file is still committed when the
        // attachment file failed.
        committed = database_.commitWrites() && committed;
    }
    return committed;
}

bool MailStoreWriter::finish()
{
    return commit() && removeUnfinishedMark(messagePath_);
}

void makeMailStoreWhole(const QString &messagePath, const QString &attachmentPath)
{
    const QString mark = unfinishedMark(messagePath);
    if (!QFile::exists(mark))
        return;
    RecordDatabase database;
    if (!database.open(messagePath, QString()) || !database.open(attachmentPath, QString()))
        return;
    QHash<QString, qint64> stored;  // attachment records per owner
    // Counts attachment records per owner id; an owner with none gets no entry, and stored.value
    // then gives 0.
    database.makeCurrent(attachmentPath);
    for (database.goFirst(); !database.afterLast(); database.skip(1))
        ++stored[database.field(OwnerIdField).toString()];

    QSet<QString> whole;
    database.makeCurrent(messagePath);
    removeRecords(database, [&] {
        const QString id = database.field(UniqueIdField).toString();
        // For example, a message expecting 3 attachments with 2 stored is dropped; with 3 stored
        // it is whole.
        if (stored.value(id) < database.field(AttachmentCountField).toLongLong())
            return true;
        whole.insert(id);
        return false;
    });
    database.makeCurrent(attachmentPath);
    // Drops the attachments of dropped messages as well as those whose owner was never stored.
    removeRecords(database, [&] { return !whole.contains(database.field(OwnerIdField).toString()); });
    database.closeAll();
    // The mark goes last; if the run stops earlier, it is repeated on the next call.
    QFile::remove(mark);
}

}  // namespace qm
