#pragma once

#include "platform/mail/outgoing_message.h"

#include <QDateTime>
#include <QStringList>

namespace qm {

// A stored message as a reply or a forward takes it.
struct OriginalMessage {
    QString senderName;
    QString senderAddress;
    QString replyTo;
    QString subject;
    QString body;       // plain text
    QString messageId;  // without angle brackets
    QDateTime date;
};

// What the send window opens with for a reply or a forward.
struct MailDraft {
    QString to;
    QString subject;
    QString body;
    MessageThread thread;
    QStringList attachments;  // paths of files to attach
};

// The subject with "Re: " (reply) or "Fw: " (forward) in front, unless it
// already begins with a prefix of that kind ("Re:"/"回复:", or "Fw:"/"Fwd:"/
// "转发:"; any case, either colon, blanks before it ignored).
QString replySubject(const QString &subject);
QString forwardSubject(const QString &subject);

// The original below a line naming its date and sender, such as
// "在 2026年12月14日 09:30，张三 <a@b> 写道：", each of its lines after "> ".
// The date is shown in local time and left out when unknown.
QString quotedOriginal(const OriginalMessage &original);

// A reply: to the reply-to address, else the sender's; the quoted original
// below an empty first line; In-Reply-To and References name the original.
MailDraft replyDraft(const OriginalMessage &original);
// A forward: no recipient, the quoted original; the caller adds the
// original's attachments.
MailDraft forwardDraft(const OriginalMessage &original);

}  // namespace qm
