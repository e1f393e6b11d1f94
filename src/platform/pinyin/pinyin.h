#pragma once

#include <QString>

namespace qm {

// Compares how Chinese texts sound, by their pinyin syllables with tones.
// A character with a pinyin reading sounds as the set of all its readings
// (surname readings included); two such characters sound alike when their
// sets share a reading, so 张 and 章 (both zhāng) do, 王 and 汪 do not.
// A character without a reading (letter, digit, punctuation) sounds only as
// itself, Latin letters without regard to case. White space is skipped.
class Pinyin {
public:
    // The comparer of the program; its reading table is built in.
    static const Pinyin &instance();

    // True when search sounds like the leading characters of name, character
    // by character: a surname finds every name with that surname, a full
    // name finds that name. An empty search matches every name.
    bool soundsLikePrefix(const QString &name, const QString &search) const;

    // True when search, Latin letters alone (any case), spells the leading
    // characters of name in pinyin without tones, as phones find contacts:
    // each character by its whole syllable or the start of it, so "zhang",
    // "zhangwei", "zw" and "zhw" all find 张伟. ü is typed "v" or "u". A
    // character without a reading is typed as itself. White space is
    // skipped; a search with anything but letters, or none, spells nothing.
    bool spellsPrefix(const QString &name, const QString &search) const;

    // What the name searches use: soundsLikePrefix or spellsPrefix.
    bool matchesPrefix(const QString &name, const QString &search) const
    {
        return soundsLikePrefix(name, search) || spellsPrefix(name, search);
    }
};

}  // namespace qm
