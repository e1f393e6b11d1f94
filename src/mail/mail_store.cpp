#include "mail/mail_store.h"

#include "platform/field_presentation.h"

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
