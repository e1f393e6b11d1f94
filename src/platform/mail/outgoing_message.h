#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace qm {

struct MailAddress {
    QString name;     // display name, may be empty
    QString address;  // local@domain
};

// Reads a box of addresses as the user types them: separated by ",", ";",
// "，", "；" or blanks, each bare ("a@b.cn") or after a display name
// ("张三 <a@b.cn>", "\"Li, Si\" <c@d.cn>"). Appends them in order and returns
// true; on the first part that is no address (a name without an address, a
// malformed or non-ASCII address) returns false with that part in `bad`.
bool parseAddressList(const QString &text, QList<MailAddress> &addresses, QString &bad);

// The message a reply answers: its Message-ID and the References of the
// thread, each without angle brackets. Empty for a new message.
struct MessageThread {
    QString inReplyTo;
    QStringList references;
};

// One message as the send window holds it: the four address boxes as typed,
// the files to attach by path, and the date it carries.
struct OutgoingMessage {
    QString subject;
    QString body;
    QString to;
    QString cc;
    QString bcc;
    QString from;
    QStringList attachments;
    QDateTime date;
    MessageThread thread;
};

// The message ready for the SMTP dialogue.
struct BuiltMessage {
    QByteArray bytes;        // the whole message, CRLF line ends
    QString sender;          // envelope sender
    QStringList recipients;  // envelope recipients: To, Cc and Bcc, each once
    QString error;           // why nothing was built; empty on success
};

// Builds the MIME message: Date, Message-ID, MIME-Version, From, To and Cc
// (never Bcc), In-Reply-To and References for a reply (an identifier that
// is no plain printable ASCII is left out), the subject and display names exactly as typed (plain ASCII
// as it stands, anything else, "=?" included, as UTF-8 encoded words of at
// most 75 characters, never split inside a character), every header line
// folded at 78 characters, the body as UTF-8 text (quoted-printable or
// base64), each file as a base64 part of the content type its name and
// bytes suggest (a text type with the file's character set: us-ascii,
// utf-8, utf-16 after a byte-order mark, else gb18030), named both by an
// RFC 2231 parameter (whole when it fits, else in sections split between
// characters) and by a quoted encoded-word name and filename.
// Fails, with the reason in `error` and no bytes, on an address that is no
// address, no recipient, not exactly one sender, or a file that cannot be
// read (the reason names it).
BuiltMessage buildMessage(const OutgoingMessage &message);

}  // namespace qm
