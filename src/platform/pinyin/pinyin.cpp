#include "platform/pinyin/pinyin.h"

#include <QList>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

namespace qm {
namespace {

// kCharacters (ascending), kReadingStarts and kReadingIds: the readings of
// kCharacters[i] are kReadingIds[kReadingStarts[i]] up to kReadingStarts[i + 1].
#include "pinyin_table.inc"

// How one character sounds: its reading numbers, or, without any, the
// character itself with its case folded.
struct Sound {
    std::span<const std::uint16_t> readings;
    char32_t character = 0;
};

Sound soundOf(char32_t character)
{
    const auto *const first = std::begin(kCharacters);
    const auto *const last = std::end(kCharacters);
    const auto *const found = std::lower_bound(first, last, character);
    if (found == last || *found != character)
        return {{}, QChar::toCaseFolded(character)};
    const auto index = found - first;
    return {std::span(kReadingIds + kReadingStarts[index], kReadingIds + kReadingStarts[index + 1]),
            character};
}

bool soundAlike(const Sound &a, const Sound &b)
{
    if (a.readings.empty() || b.readings.empty())
        return a.readings.empty() && b.readings.empty() && a.character == b.character;
    return std::ranges::find_first_of(a.readings, b.readings) != a.readings.end();
}

QList<Sound> soundsOf(const QString &text)
{
    QList<Sound> sounds;
    for (const char32_t character : text.toUcs4()) {
        if (!QChar::isSpace(character))
            sounds.append(soundOf(character));
    }
    return sounds;
}

bool isLatinLetter(char32_t character)
{
    return (character >= U'a' && character <= U'z') || (character >= U'A' && character <= U'Z');
}

// The lengths of the non-empty starts of `letters` that typed begins with.
QList<qsizetype> typedStarts(std::u32string_view typed, const char *letters)
{
    QList<qsizetype> lengths;
    for (qsizetype length = 0; letters[length] != '\0' && length < qsizetype(typed.size()); ++length) {
        const char32_t wanted = char32_t(letters[length]);
        const char32_t got = typed[length];
        if (got != wanted && !(wanted == U'v' && got == U'u'))
            break;
        lengths.append(length + 1);
    }
    return lengths;
}

// Whether typed is spelled by the characters of named from `index` on, each
// character by the start of one of its syllables.
bool spells(const QList<Sound> &named, qsizetype index, std::u32string_view typed)
{
    if (typed.empty())
        return true;
    if (index >= named.size())
        return false;
    const Sound &sound = named[index];
    if (sound.readings.empty())
        return sound.character == typed.front() && spells(named, index + 1, typed.substr(1));
    for (const std::uint16_t reading : sound.readings) {
        for (const qsizetype length : typedStarts(typed, kReadingLetters[reading]))
            if (spells(named, index + 1, typed.substr(length)))
                return true;
    }
    return false;
}

}  // namespace

const Pinyin &Pinyin::instance()
{
    static const Pinyin pinyin;
    return pinyin;
}

bool Pinyin::soundsLikePrefix(const QString &name, const QString &search) const
{
    const QList<Sound> searched = soundsOf(search);
    const QList<Sound> named = soundsOf(name);
    return searched.size() <= named.size()
           && std::equal(searched.begin(), searched.end(), named.begin(), soundAlike);
}

bool Pinyin::spellsPrefix(const QString &name, const QString &search) const
{
    std::u32string typed;
    for (const char32_t character : search.toUcs4()) {
        if (QChar::isSpace(character))
            continue;
        if (!isLatinLetter(character))
            return false;
        typed.push_back(QChar::toCaseFolded(character));
    }
    return !typed.empty() && spells(soundsOf(name), 0, typed);
}

}  // namespace qm
