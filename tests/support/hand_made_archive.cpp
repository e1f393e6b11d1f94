/*
 * Assembles an archive byte by byte: an eight-byte signature, a 12-byte little-endian block of a
 * 32-bit version and a 64-bit file count, then the entries. Each entry is a 20-byte header
 * (original size, compressed size, CRC-32 of the original bytes) followed by a zstd frame
 * compressed at level 1.
 */
#include "support/hand_made_archive.h"

#include <QtEndian>

#include <zlib.h>
#include <zstd.h>

namespace qm::test {
namespace {

QByteArray entry(const QByteArray &bytes)
{
    QByteArray frame(qsizetype(ZSTD_compressBound(size_t(bytes.size()))), Qt::Uninitialized);
    frame.resize(qsizetype(ZSTD_compress(frame.data(), size_t(frame.size()), bytes.constData(), size_t(bytes.size()), 1)));
    QByteArray header(20, Qt::Uninitialized);
    qToLittleEndian(quint64(bytes.size()), header.data());
    qToLittleEndian(quint64(frame.size()), header.data() + 8);
    qToLittleEndian(quint32(crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size()))),
                    header.data() + 16);
    return header + frame;
}

}  // namespace

QByteArray handMadeArchive(const QList<QPair<QByteArray, QByteArray>> &files, quint32 version)
{
    QByteArray archive("\x89QMA\r\n\x1a\n", 8);
    QByteArray numbers(12, Qt::Uninitialized);
    qToLittleEndian(version, numbers.data());
    qToLittleEndian(quint64(files.size()), numbers.data() + 4);
    archive += numbers;
    // All names come before all contents; e.g. files (a, x) and (b, y) give entries a, b, x, y.
    for (const auto &file : files)
        archive += entry(file.first);
    for (const auto &file : files)
        archive += entry(file.second);
    return archive;
}

}  // namespace qm::test
