/*
 * Converts between text and GBK bytes with Qt's string converters and counts GBK widths per code
 * point. gbkBytes and firstCharacterGbkLacks find the characters the encoder silently drops by
 * checking fromGbk round trips. gbkWidth, gbkLength and gbkLeft count bytes by code point without
 * encoding anything. decodeUserText tries strict UTF-8 first and falls back to GB18030.
 */
#include "platform/text/gbk.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

namespace qm {

namespace {

QByteArray encodeGbk(QStringView text)
{
    QStringEncoder encoder("GBK", QStringEncoder::Flag::Stateless);
    return encoder.encode(text);
}

// Calls visit(start, length, codePoint) for every character of text, a
// surrogate pair being one character.
template <typename Visit>
void forEachCharacter(QStringView text, Visit visit)
{
    for (qsizetype at = 0; at < text.size();) {
        const QChar unit = text[at];
        // A lone surrogate, or a high one at the end, is visited as one unit with its own 16-bit
        // value.
        if (unit.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
            visit(at, 2, QChar::surrogateToUcs4(unit, text[at + 1]));
            at += 2;
        } else {
            visit(at, 1, char32_t(unit.unicode()));
            at += 1;
        }
    }
}

}  // namespace

QByteArray gbkBytes(const QString &text)
{
    // The converter drops some characters GBK lacks instead of substituting
    // them; the round trip tells when a text holds any.
    const QByteArray whole = encodeGbk(text);
    // Most texts round-trip whole, so each character is encoded separately only when something was
    // lost.
    if (fromGbk(whole) == text)
        return whole;
    QByteArray bytes;
    forEachCharacter(text, [&](qsizetype start, qsizetype length, char32_t) {
        const QStringView character = QStringView(text).sliced(start, length);
        const QByteArray encoded = encodeGbk(character);
        // Each character is encoded alone, and an empty or mismatching round trip puts exactly one
        // '?' in its place.
        bytes += !encoded.isEmpty() && fromGbk(encoded) == character ? encoded : QByteArray("?");
    });
    return bytes;
}

QString firstCharacterGbkLacks(const QString &text)
{
    QString lacking;
    forEachCharacter(text, [&](qsizetype start, qsizetype length, char32_t) {
        const QString character = text.sliced(start, length);
        // Once a character is found, the isEmpty test skips the conversion for the rest, though
        // the walk itself still runs to the end.
        if (lacking.isEmpty() && fromGbk(gbkBytes(character)) != character)
            lacking = character;
    });
    return lacking;
}

QString fromGbk(const QByteArray &bytes)
{
    QStringDecoder decoder("GBK", QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

int gbkWidth(char32_t character)
{
    // Examples: 'a' gives 1, U+20AC gives 1, '中' gives 2, and an emoji passed as one code point
    // gives 2.
    return character < 0x80 || character == U'\u20AC' || character == U'\uF8F5' ? 1 : 2;
}

qsizetype gbkLength(const QString &text)
{
    qsizetype length = 0;
    forEachCharacter(text, [&](qsizetype, qsizetype, char32_t character) { length += gbkWidth(character); });
    return length;
}

QString gbkLeft(const QString &text, qsizetype maxBytes)
{
    qsizetype bytes = 0;
    qsizetype end = 0;
    bool full = false;
    forEachCharacter(text, [&](qsizetype start, qsizetype length, char32_t character) {
        // Once a character does not fit, full stays set, so nothing after it is taken. With
        // maxBytes 3, "中文a" gives "中", because 文 would make 4 and the 'a' is then skipped too.
        full = full || bytes + gbkWidth(character) > maxBytes;
        if (full)
            return;
        bytes += gbkWidth(character);
        end = start + length;
    });
    // end counts UTF-16 units, so a surrogate pair is kept or cut whole.
    return text.left(end);
}

QString decodeUserText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    // hasError reflects any invalid sequence seen during decode; only then is the whole input
    // decoded again as GB18030.
    if (!utf8.hasError())
        return text;
    QStringDecoder gb18030("GB18030", QStringDecoder::Flag::Stateless);
    return gb18030.decode(bytes);
}

}  // namespace qm
