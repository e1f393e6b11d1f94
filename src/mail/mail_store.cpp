#include "mail/mail_store.h"

#include "platform/field_presentation.h"
#include "platform/files/durable_file.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <functional>

namespace qm {

namespace {

// The cells of the current record's fields, in the given order, as every
// list and grid shows a field's value.
QStringList shownFields(const RecordDatabase &database, std::initializer_list<int> fieldNumbers)
{
    const QList<FieldSpec> fields = database.fields();
    const FieldPresentation presentation;
    QStringList cells;
    for (const int field : fieldNumbers)
        cells.append(presentation.valueText(fields.value(field - 1), database.field(field)));
    return cells;
}

// The mark of a retrieval under way, beside the message file.
QString unfinishedMark(const QString &messagePath) { return messagePath + QStringLiteral(".unfinished"); }

// Removes the records of the current file for which drop() is true.
void removeRecords(RecordDatabase &database, const std::function<bool()> &drop)
{
    bool marked = false;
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
    return shownFields(database, {SenderField, SubjectField, DateField, SenderAddressField, ReplyToField,
                                  MessageSizeField, AttachmentCountField, UniqueIdField});
}

QStringList attachmentRowCells(const RecordDatabase &database)
{
    return shownFields(database, {FileNameField, ContentTypeField, AttachmentSizeField, EncodingField, EmbeddedField});
}

MailStoreWriter::MailStoreWriter(const QString &messagePath, const QString &attachmentPath)
    : messagePath_(messagePath), attachmentPath_(attachmentPath)
{
}

bool MailStoreWriter::openEmptied()
{
    const QString mark = unfinishedMark(messagePath_);
    if (!writeWholeFile(mark, QByteArray()) || !syncFile(mark) || !syncFolder(QFileInfo(mark).path()))
        return false;
    if (!database_.open(messagePath_, QString()) || !database_.open(attachmentPath_, QString()))
        return false;
    for (const QString &path : {messagePath_, attachmentPath_}) {
        database_.makeCurrent(path);
        if (!database_.holdWrites())
            return false;
        database_.removeAll();
    }
    return true;
}

int MailStoreWriter::append(const Pop3Message &message, qint64 listedSize, const QString &uniqueId)
{
    database_.makeCurrent(attachmentPath_);
    database_.holdWrites();
    database_.makeCurrent(messagePath_);
    database_.holdWrites();
    const bool added = database_.addRecord({message.senderName, message.subject, message.date, message.senderAddress,
                                            message.replyTo, qint64(message.attachments.size()), message.plainBody,
                                            message.htmlBody, message.messageId, listedSize, uniqueId});
    if (!added)
        return 0;
    const int record = database_.recordNumber();
    lastRowCells_ = messageRowCells(database_);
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
        committed = database_.commitWrites() && committed;
    }
    return committed;
}

bool MailStoreWriter::finish()
{
    if (!commit())
        return false;
    const QString mark = unfinishedMark(messagePath_);
    return QFile::remove(mark) && syncFolder(QFileInfo(mark).path());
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
    database.makeCurrent(attachmentPath);
    for (database.goFirst(); !database.afterLast(); database.skip(1))
        ++stored[database.field(OwnerIdField).toString()];

    QSet<QString> whole;
    database.makeCurrent(messagePath);
    removeRecords(database, [&] {
        const QString id = database.field(UniqueIdField).toString();
        if (stored.value(id) < database.field(AttachmentCountField).toLongLong())
            return true;
        whole.insert(id);
        return false;
    });
    database.makeCurrent(attachmentPath);
    removeRecords(database, [&] { return !whole.contains(database.field(OwnerIdField).toString()); });
    database.closeAll();
    QFile::remove(mark);
}

}  // namespace qm
