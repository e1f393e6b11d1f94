#pragma once

#include "diary/diary_store.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>

namespace qm {

struct AppContext;

struct DiaryHit {
    DiaryEntry entry;
    QString snippet;  // the words around the hit, the hit between 【 and 】
};

// The words around text[at, at + length): up to snippetReach characters
// either side, "…" where the text was cut, line breaks as spaces, and the
// hit itself between 【 and 】.
constexpr int snippetReach = 16;
QString markedSnippet(const QString &text, qsizetype at, qsizetype length);

// The diary's entries held in memory for searching, in the order of the
// results: that of newestFirst(). Lives in memory only; nothing of it is
// written anywhere.
class DiaryTextIndex {
public:
    explicit DiaryTextIndex(const QList<DiaryEntry> &entries);

    // Every entry whose title or text contains query: characters of any
    // script as typed, Latin letters (and others with case) in either case.
    // The snippet comes from the text when the hit is there, else from the
    // title. An empty query finds nothing.
    QList<DiaryHit> find(const QString &query) const;

private:
    struct Item {
        DiaryEntry entry;
        QString foldedTitle;
        QString foldedText;
    };
    QList<Item> items_;
};

// Searches the diary file. The entries read at the first search stay in
// memory for the run and are read again only when the file changed (its
// size or modification time) or after forget().
class DiarySearcher {
public:
    explicit DiarySearcher(AppContext &context) : context_(context) {}

    QList<DiaryHit> search(const QString &query);
    // Makes the next search read the file again.
    void forget() { index_.reset(); }

private:
    AppContext &context_;
    std::unique_ptr<DiaryTextIndex> index_;
    qint64 indexedSize_ = -1;
    QDateTime indexedTime_;
};

}  // namespace qm
