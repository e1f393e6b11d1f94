/*
 * Builds the subject, recipient, thread and quoted body that a reply or a forward opens with, from
 * an OriginalMessage. replyDraft and forwardDraft both quote the original through quotedOriginal
 * and prefix the subject through replySubject or forwardSubject, which share the prefix test in
 * prefixed.
 */
#include "mail/reply_draft.h"

#include <QRegularExpression>

namespace qm {
namespace {

// The patterns are anchored at the start, so only a leading prefix counts: "Re: hi" stays as it
// is, while "hi re: x" becomes "Re: hi re: x".
QString prefixed(const QString &subject, const QString &prefix, const QRegularExpression &present)
{
    return present.match(subject).hasMatch() ? subject : prefix + subject;
}

// A name that is empty or merely repeats the address is dropped; name "张三" with address "a@b"
// gives "张三 <a@b>".
QString senderText(const OriginalMessage &original)
{
    if (original.senderName.isEmpty() || original.senderName == original.senderAddress)
        return original.senderAddress;
    return original.senderName + QStringLiteral(" <") + original.senderAddress + u'>';
}

}  // namespace

QString replySubject(const QString &subject)
{
    // Blanks are allowed before the word and before the colon, and either colon counts, so " RE
    // ：x" is left unchanged.
    static const QRegularExpression present(QStringLiteral("^\\s*(re|回复)\\s*[:：]"),
                                            QRegularExpression::CaseInsensitiveOption);
    return prefixed(subject, QStringLiteral("Re: "), present);
}

QString forwardSubject(const QString &subject)
{
    // "fwd?" matches both "fw" and "fwd".
    static const QRegularExpression present(QStringLiteral("^\\s*(fwd?|转发)\\s*[:：]"),
                                            QRegularExpression::CaseInsensitiveOption);
    return prefixed(subject, QStringLiteral("Fw: "), present);
}

QString quotedOriginal(const OriginalMessage &original)
{
    QString quoted = QStringLiteral("在 ");
    if (original.date.isValid())
        quoted += original.date.toLocalTime().toString(QStringLiteral("yyyy年M月d日 HH:mm，"));
    quoted += senderText(original) + QStringLiteral(" 写道：\n");
    QString body = original.body;
    // CRLF becomes LF before the split, so no quoted line ends in a stray carriage return.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // One final newline is dropped so it adds no empty "> " line: "a\nb\n" quotes as "> a\n> b\n",
    // while an empty body still gives a single "> " line.
    if (body.endsWith(u'\n'))
        body.chop(1);
    for (const QString &line : body.split(u'\n'))
        quoted += QStringLiteral("> ") + line + u'\n';
    return quoted;
}

MailDraft replyDraft(const OriginalMessage &original)
{
    MailDraft draft;
    draft.to = original.replyTo.isEmpty() ? original.senderAddress : original.replyTo;
    draft.subject = replySubject(original.subject);
    draft.body = u'\n' + quotedOriginal(original);
    // Without a Message-ID the draft carries no thread.
    if (!original.messageId.isEmpty())
        draft.thread = {original.messageId, {original.messageId}};
    return draft;
}

MailDraft forwardDraft(const OriginalMessage &original)
{
    MailDraft draft;
    draft.subject = forwardSubject(original.subject);
    draft.body = u'\n' + quotedOriginal(original);
    return draft;
}

}  // namespace qm
