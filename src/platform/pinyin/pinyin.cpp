#include "platform/pinyin/pinyin.h"

#include <QList>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <span>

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

}  // namespace qm
