#pragma once

#include "platform/mail/pop3_message.h"
#include "platform/record_database.h"

#include <QDateTime>
#include <QSet>
#include <QStringList>

namespace qm {

// Field numbers of the message file's records.
enum MessageField {
    SenderField = 1, SubjectField, DateField, SenderAddressField, ReplyToField, AttachmentCountField,
    PlainBodyField, HtmlBodyField, ExtraField, MessageSizeField, UniqueIdField
};

// Field numbers of the attachment file's records.
enum AttachmentField {
    FileNameField = 1, ContentTypeField, AttachmentSizeField, EncodingField, EmbeddedField, DataField,
    OwnerIdField
};

// The mail list's cells (sender, subject, date, address, reply-to, size,
// attachment count, unique id) of the current record of the message file.
QStringList messageRowCells(const RecordDatabase &database);

// The attachment list's cells (file name, type, size, encoding, embedded)
// of the current record of the attachment file.
QStringList attachmentRowCells(const RecordDatabase &database);

// One row of the mail list as the store holds it.
struct StoredMessageRow {
    int record = 0;
    QDateTime date;  // invalid when the message had no readable date
    QStringList cells;
};

// True when row a goes above row b in the mail list: newest first, a
// message without a date below every dated one, and among equal dates the
// one stored later first.
bool listsAbove(const StoredMessageRow &a, const StoredMessageRow &b);

// Every message of the store as a list row, in list order; empty when the
// file cannot be opened. Reads through a connection of its own.
QList<StoredMessageRow> readStoredRows(const QString &messagePath);

// What tells a message apart when the server gives no unique identifiers:
// its Message-ID and date (without a Message-ID, its sender, subject and
// date instead).
QString messageIdentity(const QString &messageId, const QDateTime &date, const QString &senderAddress,
                        const QString &subject);
QString messageIdentity(const Pop3Message &message);

// What the store already holds: the unique identifiers and the identities
// of its messages.
struct StoredIdentities {
    QSet<QString> uniqueIds;
    QSet<QString> identities;
};
// The stored messages' identifiers include those deleted from this
// computer only (see rememberDeletedHereOnly()).
StoredIdentities readStoredIdentities(const QString &messagePath);

// Remembers, beside the message file, the identifiers of messages deleted
// from this computer only, so that no later retrieval fetches them again.
// False when the list could not be written; it is then as before.
bool rememberDeletedHereOnly(const QString &messagePath, const QSet<QString> &uniqueIds);

// Removes the messages with these unique identifiers and their attachment
// records, the messages first, under the mark below; the other records
// keep their order but not their numbers. False when the store could not
// be written (a run cut short is finished by makeMailStoreWhole()).
bool removeStoredMessages(const QString &messagePath, const QString &attachmentPath, const QSet<QString> &uniqueIds);

// The two files cannot commit in one step. A retrieval therefore leaves a
// mark beside the message file from before its first write until after its
// last commit; a store found with that mark (the writer was killed, perhaps
// between the two files' commits) is made whole by makeMailStoreWhole().

// Appends a retrieval's new messages to the mail store through connections
// of its own, so that it may run on a thread of its own; what is stored
// stays, and is not read: the writer's memory does not follow the store's
// size. The writes are held until commit(): before it no reader sees them.
class MailStoreWriter {
public:
    MailStoreWriter(const QString &messagePath, const QString &attachmentPath);
    // Sets the mark (on the disk), then opens both files without password.
    bool open();
    // Appends a message record and its attachment records, held until the
    // next commit(); returns the message's record number, 0 on failure.
    int append(const Pop3Message &message, qint64 listedSize, const QString &uniqueId);
    // The list cells of the message last appended.
    QStringList lastRowCells() const { return lastRowCells_; }
    // Commits what is held, the attachments first, so that a reader who
    // sees a message sees its attachments too.
    bool commit();
    // Commits what is held and removes the mark: the store is whole.
    bool finish();

private:
    RecordDatabase database_;
    QString messagePath_;
    QString attachmentPath_;
    QStringList lastRowCells_;
};

// Run before the store is read, while nothing writes it: when a retrieval
// left its mark, removes every message that lacks any of its attachment
// records and every attachment record whose message is not in the store,
// then the mark. The messages go first, so that a run cut short is only
// repeated. Nothing is done without the mark.
void makeMailStoreWhole(const QString &messagePath, const QString &attachmentPath);

}  // namespace qm
