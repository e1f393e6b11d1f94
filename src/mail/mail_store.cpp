#include "mail/mail_store.h"

namespace qm {

QString dateTimeText(const QDateTime &value)
{
    return value.isValid() ? value.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
}

QStringList messageRowCells(const RecordDatabase &database)
{
    return {database.field(SenderField).toString(),
            database.field(SubjectField).toString(),
            dateTimeText(database.field(DateField).toDateTime()),
            database.field(SenderAddressField).toString(),
            database.field(ReplyToField).toString(),
            QString::number(database.field(MessageSizeField).toLongLong()),
            QString::number(database.field(AttachmentCountField).toLongLong()),
            database.field(UniqueIdField).toString()};
}

QStringList attachmentRowCells(const RecordDatabase &database)
{
    return {database.field(FileNameField).toString(),
            database.field(ContentTypeField).toString(),
            QString::number(database.field(AttachmentSizeField).toLongLong()),
            database.field(EncodingField).toString(),
            database.field(EmbeddedField).toBool() ? QStringLiteral("真") : QStringLiteral("假")};
}

MailStoreWriter::MailStoreWriter(const QString &messagePath, const QString &attachmentPath)
    : messagePath_(messagePath), attachmentPath_(attachmentPath)
{
}

bool MailStoreWriter::openEmptied()
{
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

}  // namespace qm
