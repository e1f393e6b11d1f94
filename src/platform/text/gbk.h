#pragma once

#include <QByteArray>
#include <QString>

namespace qm {

// The program's text encoding is GBK: every text length and position is
// counted in GBK bytes, two for a Chinese character, one for ASCII.

// The GBK bytes of a text; every character GBK lacks, invisible ones such as
// U+200B included, becomes '?'.
QByteArray gbkBytes(const QString &text);

// The first character of a text that GBK lacks (one code point, a surrogate
// pair kept whole), or an empty text when GBK has them all.
QString firstCharacterGbkLacks(const QString &text);

// The text of GBK bytes; a byte sequence GBK lacks becomes U+FFFD.
QString fromGbk(const QByteArray &bytes);

// The bytes a character (a Unicode code point) takes in GBK: 1 for ASCII, the
// euro sign (0x80) and U+F8F5 (0xFF), 2 for every other character, also for one GBK lacks, which
// thus keeps the room of a Chinese character wherever bytes are counted.
int gbkWidth(char32_t character);

// The length of a text in GBK bytes, each character counted by gbkWidth().
qsizetype gbkLength(const QString &text);

// The longest leading part of a text that takes at most maxBytes GBK bytes
// (counted by gbkWidth()), never ending inside a character.
QString gbkLeft(const QString &text, qsizetype maxBytes);

// The text of bytes that do not say their encoding (a user's text file, an
// undeclared mail text): UTF-8 (without a leading byte-order mark) when the
// bytes are valid UTF-8, else GB18030, which reads all of GBK alike.
QString decodeUserText(const QByteArray &bytes);

}  // namespace qm
