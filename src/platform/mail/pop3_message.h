#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

struct _GByteArray;

namespace qm {

// One attachment or embedded part of a received message.
struct Pop3Attachment {
    bool embedded = false;  // a picture or other part the HTML body shows in place
    QString embeddedName;   // its Content-ID, without the angle brackets
    QString fileName;
    QString contentType;    // "type/subtype"
    QString transferEncoding;
    QByteArray data;        // decoded content
    qint64 size() const { return data.size(); }
    // The embedded name of an embedded part, else the file name.
    QString name() const { return embedded && !embeddedName.isEmpty() ? embeddedName : fileName; }
};

// A received message, every text decoded to Unicode.
struct Pop3Message;
class RawMessage;
Pop3Message parsePop3Message(RawMessage &&raw);

struct Pop3Message {
    QString senderName;
    QString subject;
    QDateTime date;          // invalid when the message has no readable date
    QString senderAddress;
    QString replyTo;         // the reply-to addresses, joined by ", "
    QString plainBody;
    QString htmlBody;
    QString messageId;       // Message-ID, without the angle brackets
    QList<Pop3Attachment> attachments;
};

// The bytes of one message as they arrive from the server, kept so that
// parsing needs no second copy of them.
class RawMessage {
public:
    // expectedSize reserves room (the size the server listed), 0 for none.
    explicit RawMessage(qint64 expectedSize = 0);
    explicit RawMessage(const QByteArray &bytes);
    ~RawMessage();
    RawMessage(const RawMessage &) = delete;
    RawMessage &operator=(const RawMessage &) = delete;
    void append(const char *data, qsizetype size);
    qint64 size() const;

private:
    friend Pop3Message parsePop3Message(RawMessage &&raw);
    ::_GByteArray *bytes_;
};

// Parses a whole message as the server sent it, consuming its bytes. Never fails:
// what cannot be read is left empty, a part without a usable structure
// shows as text. Header and body texts are decoded from their declared
// character set (see decodeCharset) or, undeclared, as UTF-8 when valid,
// else as GB18030. An address written without angle brackets keeps its
// words: each word holding an "@" is an address of its own, the words
// before it its display name ("Big Bug bb@bug.com"); the sender is the
// first address of From, the reply-to addresses all those of Reply-To. A message with an HTML body only gets that
// body's readable text (html_text.h) as its plain body too. Safe to call on
// any thread.
Pop3Message parsePop3Message(RawMessage &&raw);

// A header text: RFC 2047 encoded words decoded, raw 8-bit bytes read as
// UTF-8 when valid, else as GB18030; folding removed.
QString decodeHeaderText(const QByteArray &raw);

// Bytes in a character set, named as in MIME by any of its usual labels
// (ks_c_5601-1987 is Korean, hz-gb-2312 is HZ, unicode-1-1-utf-7 is UTF-7;
// GB2312 and GBK read as GB18030, Big5 with HKSCS, Shift_JIS as Windows
// code page 932). A label nobody knows, and an empty one, fall back to one
// reading: UTF-8 when valid, else GB18030. Invalid bytes become U+FFFD.
QString decodeCharset(const QByteArray &bytes, const QByteArray &charset);

}  // namespace qm
