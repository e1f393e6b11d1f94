#pragma once

#include <QByteArray>
#include <QString>

namespace qm {

// The program's text encoding is GBK: every text length and position is
// counted in GBK bytes, two for a Chinese character, one for ASCII.

// The GBK bytes of a text; a character GBK lacks becomes '?'.
QByteArray gbkBytes(const QString &text);

// The first character of a text that GBK lacks (one code point, a surrogate
// pair kept whole), or an empty text when GBK has them all.
QString firstCharacterGbkLacks(const QString &text);

// The text of GBK bytes; a byte sequence GBK lacks becomes U+FFFD.
QString fromGbk(const QByteArray &bytes);

// The length of a text in GBK bytes.
qsizetype gbkLength(const QString &text);

// True for a byte that starts a two-byte GBK character (0x81 to 0xFE).
bool isGbkLeadByte(char byte);

// The longest leading part of a text that takes at most maxBytes GBK bytes,
// never ending inside a two-byte character.
QString gbkLeft(const QString &text, qsizetype maxBytes);

// The text of a user's text file, which may be UTF-8 or GBK: UTF-8 (without a
// leading byte-order mark) when the bytes are valid UTF-8, else GBK.
QString decodeUserText(const QByteArray &bytes);

}  // namespace qm
