#include "platform/text/gbk.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

namespace qm {

QByteArray gbkBytes(const QString &text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

QString firstCharacterGbkLacks(const QString &text)
{
    for (const char32_t code : text.toUcs4()) {
        const QString character = QString::fromUcs4(&code, 1);
        if (fromGbk(gbkBytes(character)) != character)
            return character;
    }
    return {};
}

QString fromGbk(const QByteArray &bytes)
{
    QStringDecoder decoder("GBK", QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

qsizetype gbkLength(const QString &text)
{
    return gbkBytes(text).size();
}

bool isGbkLeadByte(char byte)
{
    const auto value = static_cast<unsigned char>(byte);
    return value >= 0x81 && value <= 0xFE;
}

QString gbkLeft(const QString &text, qsizetype maxBytes)
{
    const QByteArray bytes = gbkBytes(text);
    qsizetype end = 0;
    while (end < bytes.size()) {
        const qsizetype width = isGbkLeadByte(bytes[end]) ? 2 : 1;
        if (end + width > maxBytes)
            break;
        end += width;
    }
    return fromGbk(bytes.left(end));
}

QString decodeUserText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? fromGbk(bytes) : text;
}

}  // namespace qm
