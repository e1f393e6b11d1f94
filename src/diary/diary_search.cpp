/*
 * Searches diary entries for a piece of text. DiarySearcher::search compares the diary file's size
 * and modification time with those it last indexed. When they differ, or no index exists yet, it
 * builds a new DiaryTextIndex from DiaryStore::listAll. find then matches the folded query against
 * folded copies of each title and text, and turns the first match into a marked snippet of the
 * original text.
 */
#include "diary/diary_search.h"

#include <QFileInfo>
#include <algorithm>

namespace qm {

namespace {

// Each character alone, so that positions in the folded text are those of
// the text itself.
QString folded(const QString &text)
{
    // When folding changes the length, such as one character becoming two, folding is dropped for
    // that whole string. That string then loses case-insensitive matching, but every index found
    // in it still fits the original text.
    QString result = text.toCaseFolded();
    return result.size() == text.size() ? result : text;
}

QString oneLine(QString text)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

}  // namespace

QString markedSnippet(const QString &text, qsizetype at, qsizetype length)
{
    // Example: with a text of 100 characters, at 40 and length 3, begin is 24 and end is 59, so
    // both ends get "…"; with at 5, begin is 0 and there is no leading mark.
    const qsizetype begin = std::max<qsizetype>(0, at - snippetReach);
    const qsizetype end = std::min(text.size(), at + length + snippetReach);
    QString snippet;
    if (begin > 0)
        snippet += u'…';
    snippet += oneLine(text.mid(begin, at - begin)) + u'【' + oneLine(text.mid(at, length)) + u'】'
        + oneLine(text.mid(at + length, end - at - length));
    if (end < text.size())
        snippet += u'…';
    return snippet;
}

DiaryTextIndex::DiaryTextIndex(const QList<DiaryEntry> &entries)
{
    items_.reserve(entries.size());
    for (const DiaryEntry &entry : newestFirst(entries))
        items_.append({entry, folded(entry.title), folded(entry.text)});
}

QList<DiaryHit> DiaryTextIndex::find(const QString &query) const
{
    QList<DiaryHit> hits;
    const QString needle = folded(query);
    if (needle.isEmpty())
        return hits;
    for (const Item &item : items_) {
        // Only the first match in an entry counts, and the text is checked before the title, so
        // each entry is listed at most once.
        if (const qsizetype at = item.foldedText.indexOf(needle); at >= 0) {
            hits.append({item.entry, markedSnippet(item.entry.text, at, needle.size())});
        } else if (const qsizetype inTitle = item.foldedTitle.indexOf(needle); inTitle >= 0) {
            hits.append({item.entry, markedSnippet(item.entry.title, inTitle, needle.size())});
        }
    }
    return hits;
}

QList<DiaryHit> DiarySearcher::search(const QString &query)
{
    DiaryStore store(context_);
    const QFileInfo file(store.path() + QStringLiteral(".edb"));
    if (!index_ || file.size() != indexedSize_ || file.lastModified() != indexedTime_) {
        indexedSize_ = file.size();
        indexedTime_ = file.lastModified();
        index_ = std::make_unique<DiaryTextIndex>(store.listAll());
    }
    return index_->find(query);
}

}  // namespace qm
