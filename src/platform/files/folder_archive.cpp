/*
 * Packs a folder's regular files into one archive and reads it back. packFolder() writes a header,
 * then a zstd-compressed entry for each relative name, then one for each file's content in the
 * same order, all through a ReplacementFile. ArchiveReader is used in a fixed order. verify()
 * reads the header and names and decompresses every content entry without writing anything,
 * checking sizes and CRC-32s. checkPlacement() can test a destination, and extract() then rereads
 * the contents from the recorded offset and writes each file.
 */
#include "platform/files/folder_archive.h"

#include "platform/files/durable_file.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <vector>

namespace qm {
namespace {

// Layout (docs/archive-format.md): magic, version, count, then count name
// entries and count content entries. An entry: original size, stored size,
// CRC-32 of the original bytes, then one zstd frame of stored size.
const QByteArray kMagic = QByteArrayLiteral("\x89QMA\r\n\x1a\n");
constexpr quint32 kVersion = 1;
// Header: 8 magic bytes, a 4-byte version and an 8-byte entry count, all little-endian.
constexpr qint64 kHeaderSize = 8 + 4 + 8;
// Entry header: original size (8 bytes), stored size (8) and CRC-32 (4), as encodedHeader() and
// readEntry() lay them out.
constexpr qint64 kEntryHeaderSize = 8 + 8 + 4;
constexpr qint64 kChunk = 1 << 20;
// A name entry claiming more original bytes than this is treated as damage before it is
// decompressed.
constexpr qint64 kLongestName = 4096;
constexpr int kCompressionLevel = 1;
// Frames of our writer need far less; a larger window is refused as damage.
constexpr int kLargestWindowLog = 25;

struct EntryHeader {
    quint64 originalSize = 0;
    quint64 storedSize = 0;
    quint32 checksum = 0;
};

QByteArray encodedHeader(const EntryHeader &header)
{
    QByteArray bytes(kEntryHeaderSize, Qt::Uninitialized);
    qToLittleEndian(header.originalSize, bytes.data());
    qToLittleEndian(header.storedSize, bytes.data() + 8);
    qToLittleEndian(header.checksum, bytes.data() + 16);
    return bytes;
}

quint32 crcOf(quint32 crc, const char *data, qint64 size)
{
    return quint32(crc32(crc, reinterpret_cast<const Bytef *>(data), uInt(size)));
}

// The regular files below a folder in archive order, with their total
// size, and the links and special files met on the way.
struct Collection {
    QStringList paths;
    QStringList skipped;
    qint64 bytes = 0;
};

// Entries are listed in name order, so the archive order is stable. A folder's own files are
// appended before any sub-folder is entered. Links and entries that are neither files nor folders
// are recorded as skipped, while sub-folders whose names start with a dot are passed over without
// being recorded.
void collect(const QString &folder, Collection *found)
{
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    QFileInfoList subFolders;
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink() || (!entry.isFile() && !entry.isDir()))
            found->skipped.append(entry.filePath());
        else if (entry.isFile()) {
            found->paths.append(entry.filePath());
            found->bytes += entry.size();
        } else if (!entry.fileName().startsWith(QLatin1Char('.')))
            subFolders.append(entry);
    }
    for (const QFileInfo &sub : std::as_const(subFolders))
        collect(sub.filePath(), found);
}

// Opens a regular file for reading without following a link that took its
// place since it was listed.
bool openRegularFile(QFile *file, const QString &path)
{
    // O_NOFOLLOW makes the open fail on a link, and fstat on the opened descriptor confirms a
    // regular file; on success QFile takes over the descriptor and closes it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    return file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
}

// Compresses entries into an archive being written, one zstd frame each.
class Encoder {
public:
    explicit Encoder(QFile &out) : out_(out), context_(ZSTD_createCCtx()), output_(ZSTD_CStreamOutSize())
    {
        ZSTD_CCtx_setParameter(context_, ZSTD_c_compressionLevel, kCompressionLevel);
    }
    ~Encoder() { ZSTD_freeCCtx(context_); }
    Encoder(const Encoder &) = delete;
    Encoder &operator=(const Encoder &) = delete;

    // Writes one entry whose bytes come from read(buffer, max) → count (0 at
    // the end, -1 on failure). False on a read (readFailed set) or write failure.
    bool write(const std::function<qint64(char *, qint64)> &read, bool *readFailed)
    {
        // A zeroed header is written first as a placeholder. It is overwritten in place once the
        // sizes and checksum are known, and the position then returns to the entry's end.
        const qint64 start = out_.pos();
        if (out_.write(QByteArray(kEntryHeaderSize, '\0')) != kEntryHeaderSize)
            return false;
        // Resetting only the session starts a fresh frame for each entry while keeping the
        // compression level.
        ZSTD_CCtx_reset(context_, ZSTD_reset_session_only);
        EntryHeader header;
        header.checksum = quint32(crc32(0, nullptr, 0));
        input_.resize(kChunk);
        for (bool last = false; !last;) {
            const qint64 count = read(input_.data(), kChunk);
            if (count < 0) {
                *readFailed = true;
                return false;
            }
            // A zero-byte read marks the end; it still goes through the loop once, so that the
            // frame is closed with ZSTD_e_end.
            last = count == 0;
            header.originalSize += quint64(count);
            header.checksum = crcOf(header.checksum, input_.data(), count);
            ZSTD_inBuffer in{input_.data(), size_t(count), 0};
            // left starts at 1 so that the end pass runs at least once. The loop continues while
            // input remains or, on the last pass, until zstd reports nothing left to flush.
            for (size_t left = 1; in.pos < in.size || (last && left != 0);) {
                ZSTD_outBuffer out{output_.data(), output_.size(), 0};
                left = ZSTD_compressStream2(context_, &out, &in, last ? ZSTD_e_end : ZSTD_e_continue);
                if (ZSTD_isError(left) || out_.write(output_.data(), qint64(out.pos)) != qint64(out.pos))
                    return false;
                header.storedSize += out.pos;
            }
        }
        const qint64 end = out_.pos();
        return out_.seek(start) && out_.write(encodedHeader(header)) == kEntryHeaderSize && out_.seek(end);
    }

private:
    QFile &out_;
    ZSTD_CCtx *context_;
    std::vector<char> input_;
    std::vector<char> output_;
};

ArchiveResult failure(ArchiveResult::Outcome outcome, const QString &path)
{
    ArchiveResult result;
    result.outcome = outcome;
    result.path = path;
    return result;
}

// A name is safe when it is relative, has no empty, "." or ".." part (with
// "\" taken as a separator too), no drive and no control character (NUL,
// a line break, ...).
bool isSafeRelativeName(const QString &name)
{
    // A ':' as second character counts as a drive, e.g. "C:notes"; control characters are checked
    // across the whole name.
    if (name.isEmpty() || (name.size() >= 2 && name[1] == QLatin1Char(':'))
        || std::any_of(name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return false;
    QString unified = name;
    // Backslashes count as separators only for this check; the name itself is kept unchanged.
    unified.replace(QLatin1Char('\\'), QLatin1Char('/'));
    for (const QString &part : unified.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QStringLiteral(".") || part == QStringLiteral(".."))
            return false;
    }
    return true;
}

}  // namespace

ArchiveResult packFolder(const QString &folder, const QString &archive, const ArchiveProgress &progress)
{
    // Names are stored relative to the folder's parent, so each starts with the folder's own name;
    // e.g. packing /home/u/data stores data/notes.txt.
    const QString root = QDir::cleanPath(folder);
    const QDir parent = QFileInfo(root).dir();
    Collection files;
    // A path that is not an existing folder yields a valid archive with no entries.
    if (QFileInfo(root).isDir())
        collect(root, &files);
    QStringList skipped;
    for (const QString &path : std::as_const(files.skipped))
        skipped.append(parent.relativeFilePath(path));

    const QString archiveFolder = QFileInfo(archive).absolutePath();
    if (!QDir().mkpath(archiveFolder))
        return failure(ArchiveResult::CannotCreateFolder, archiveFolder);
    ReplacementFile out(archive);
    if (!out.open())
        return failure(ArchiveResult::CannotCreateFile, archive);
    QFile &device = out.device();
    QByteArray header = kMagic;
    header.resize(kHeaderSize);
    qToLittleEndian(kVersion, header.data() + 8);
    qToLittleEndian(quint64(files.paths.size()), header.data() + 12);
    if (device.write(header) != kHeaderSize)
        return failure(ArchiveResult::CannotWrite, archive);

    Encoder encoder(device);
    bool readFailed = false;
    // All names come before any content, so a reader can check every name without decompressing
    // contents.
    for (const QString &path : files.paths) {
        const QByteArray name = parent.relativeFilePath(path).toUtf8();
        bool given = false;
        // Gives the whole name on the first call and 0 on the next, which ends the entry.
        const auto readName = [&](char *buffer, qint64) -> qint64 {
            if (given)
                return 0;
            given = true;
            std::copy(name.begin(), name.end(), buffer);
            return name.size();
        };
        if (!encoder.write(readName, &readFailed))
            return failure(ArchiveResult::CannotWrite, archive);
    }
    // Progress reports content bytes read so far against the total of the sizes found by
    // collect().
    qint64 done = 0;
    for (const QString &path : files.paths) {
        QFile file;
        if (!openRegularFile(&file, path))
            return failure(ArchiveResult::CannotRead, path);
        const auto readFile = [&](char *buffer, qint64 max) -> qint64 {
            const qint64 count = file.read(buffer, max);
            if (count > 0) {
                done += count;
                if (progress)
                    progress(done, files.bytes);
            }
            return count;
        };
        // readFailed separates a failure of the source file from one of the archive. In either
        // case the ReplacementFile is dropped, which removes its scratch file.
        if (!encoder.write(readFile, &readFailed))
            return failure(readFailed ? ArchiveResult::CannotRead : ArchiveResult::CannotWrite,
                           readFailed ? path : archive);
    }
    if (!out.commit())
        return failure(ArchiveResult::CannotWrite, archive);
    // Skipped links and special files are reported relative to the parent, like the names in the
    // archive.
    return {ArchiveResult::Done, {}, skipped};
}

struct ArchiveReader::Entry : EntryHeader {};

// Decompression state and buffers, kept for the reader's life.
struct ArchiveReader::Decoder {
    Decoder() : context(ZSTD_createDCtx()), input(kChunk), output(ZSTD_DStreamOutSize())
    {
        // The decoder refuses frames needing a window larger than 2^25 bytes (32 MiB).
        ZSTD_DCtx_setParameter(context, ZSTD_d_windowLogMax, kLargestWindowLog);
    }
    ~Decoder() { ZSTD_freeDCtx(context); }
    ZSTD_DCtx *context;
    std::vector<char> input;
    std::vector<char> output;
};

ArchiveReader::ArchiveReader(const QString &archive, const QString &folder)
    : archivePath_(archive), folder_(folder), archive_(archive),
      decoder_(std::make_unique<Decoder>())
{
}

ArchiveReader::~ArchiveReader() = default;

ArchiveResult ArchiveReader::damaged() const { return failure(ArchiveResult::Damaged, archivePath_); }

bool ArchiveReader::readEntry(Entry *entry)
{
    // Fails on a short read, or when the stored size claims more bytes than remain in the archive,
    // so a corrupt size cannot drive reads past the end.
    const QByteArray bytes = archive_.read(kEntryHeaderSize);
    if (bytes.size() != kEntryHeaderSize)
        return false;
    entry->originalSize = qFromLittleEndian<quint64>(bytes.constData());
    entry->storedSize = qFromLittleEndian<quint64>(bytes.constData() + 8);
    entry->checksum = qFromLittleEndian<quint32>(bytes.constData() + 16);
    return entry->storedSize <= quint64(archive_.size() - archive_.pos());
}

// Streams one entry's frame through the decoder into sink (when given).
// False when the frame is damaged or does not give the recorded size and
// checksum, or when writing to sink fails (sinkFailed set).
bool ArchiveReader::decompress(const Entry &entry, QIODevice *sink, bool *sinkFailed)
{
    Decoder &decoder = *decoder_;
    ZSTD_DCtx_reset(decoder.context, ZSTD_reset_session_only);
    quint64 left = entry.storedSize;
    quint64 produced = 0;
    quint32 checksum = quint32(crc32(0, nullptr, 0));
    bool frameEnded = false;
    while (left > 0) {
        const qint64 count = archive_.read(decoder.input.data(), qint64(std::min<quint64>(left, kChunk)));
        // Compressed bytes still left after the frame ended mean the stored size disagrees with
        // the frame, which counts as damage.
        if (count <= 0 || frameEnded)
            return false;
        left -= quint64(count);
        ZSTD_inBuffer in{decoder.input.data(), size_t(count), 0};
        bool outputFull = false;
        // The decoder is called again after filling the output buffer, because it may still hold
        // output when no input is left.
        while (in.pos < in.size || outputFull) {
            ZSTD_outBuffer out{decoder.output.data(), decoder.output.size(), 0};
            const size_t hint = ZSTD_decompressStream(decoder.context, &out, &in);
            if (ZSTD_isError(hint))
                return false;
            produced += out.pos;
            // Stopping as soon as the output exceeds the recorded size limits what a damaged entry
            // can write into the sink.
            if (produced > entry.originalSize)
                return false;
            checksum = crcOf(checksum, decoder.output.data(), qint64(out.pos));
            if (sink && sink->write(decoder.output.data(), qint64(out.pos)) != qint64(out.pos)) {
                *sinkFailed = true;
                return false;
            }
            outputFull = out.pos == out.size;
            // A hint of 0 means the frame is complete; it must end exactly at the end of the chunk
            // just read.
            if (hint == 0) {
                frameEnded = true;
                if (in.pos != in.size)
                    return false;
                break;
            }
        }
    }
    return frameEnded && produced == entry.originalSize && checksum == entry.checksum;
}

bool ArchiveReader::isAcceptedName(const QString &name) const
{
    if (!isSafeRelativeName(name))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    // A name must lie below the folder given at construction, have at least one part under it, not
    // end in .staged, and pass through no dot-named folder. For example, with folder data,
    // data/a/b.txt passes, while data/.git/config and other/x are refused.
    if (parts.size() < 2 || parts.first() != folder_ || parts.last() == QStringLiteral(".staged"))
        return false;
    return std::none_of(parts.begin() + 1, parts.end() - 1,
                        [](const QString &part) { return part.startsWith(QLatin1Char('.')); });
}

ArchiveResult ArchiveReader::readHeaderAndNames()
{
    if (!QFileInfo(archivePath_).isFile())
        return failure(ArchiveResult::Missing, archivePath_);
    // A missing file, an unreadable file, a foreign file and a newer archive are each reported
    // before any damage check. Fewer than 8 bytes, or other first bytes, count as foreign; a
    // header cut short after a correct magic counts as damage.
    if (!archive_.isOpen() && !archive_.open(QIODevice::ReadOnly))
        return failure(ArchiveResult::CannotRead, archivePath_);
    // Seeking to the start lets verify() run again on a reader that is already open.
    archive_.seek(0);
    const QByteArray header = archive_.read(kHeaderSize);
    if (!header.startsWith(kMagic))
        return failure(ArchiveResult::Foreign, archivePath_);
    if (header.size() != kHeaderSize)
        return damaged();
    const quint32 version = qFromLittleEndian<quint32>(header.constData() + 8);
    if (version > kVersion)
        return failure(ArchiveResult::NewerVersion, archivePath_);
    const quint64 count = qFromLittleEndian<quint64>(header.constData() + 12);
    // Each entry needs two 20-byte headers at least, so a count above size / 40 cannot be genuine;
    // this bounds the loop before any name is read.
    if (version != kVersion || count > quint64(archive_.size() / (2 * kEntryHeaderSize)))
        return damaged();
    names_.clear();
    for (quint64 index = 0; index < count; ++index) {
        Entry entry;
        if (!readEntry(&entry) || entry.originalSize > quint64(kLongestName))
            return damaged();
        QByteArray bytes;
        QBuffer sink;
        // The name is at most kLongestName bytes: the decoder checks that.
        bytes.reserve(qsizetype(entry.originalSize));
        sink.setBuffer(&bytes);
        sink.open(QIODevice::WriteOnly);
        bool sinkFailed = false;
        if (!decompress(entry, &sink, &sinkFailed))
            return damaged();
        const QString name = QString::fromUtf8(bytes);
        // Encoding the name back to UTF-8 refuses byte sequences that are not valid UTF-8, since
        // fromUtf8 would otherwise replace them.
        if (name.toUtf8() != bytes || !isAcceptedName(name))
            return failure(ArchiveResult::UnsafeName, name);
        names_.append(name);
    }
    // No name twice, and none is the folder of another.
    QSet<QString> taken;
    for (const QString &name : std::as_const(names_)) {
        if (taken.contains(name))
            return failure(ArchiveResult::UnsafeName, name);
        taken.insert(name);
    }
    for (const QString &name : std::as_const(names_)) {
        // Tests every prefix that ends before a slash, e.g. data and data/a for data/a/b.
        for (qsizetype slash = name.indexOf(QLatin1Char('/')); slash >= 0; slash = name.indexOf(QLatin1Char('/'), slash + 1)) {
            if (taken.contains(name.left(slash)))
                return failure(ArchiveResult::UnsafeName, name);
        }
    }
    // The content entries start here; extract() seeks back to this offset.
    contentsStart_ = archive_.pos();
    return {};
}

ArchiveResult ArchiveReader::verify(const ArchiveProgress &progress)
{
    // Cleared first, so that a failed verify() keeps extract() refused even after an earlier
    // success.
    verified_ = false;
    ArchiveResult result = readHeaderAndNames();
    if (!result.ok())
        return result;
    for (qsizetype index = 0; index < names_.size(); ++index) {
        Entry entry;
        bool sinkFailed = false;
        if (!readEntry(&entry) || !decompress(entry, nullptr, &sinkFailed))
            return damaged();
        if (progress)
            progress(archive_.pos(), archive_.size());
    }
    // Bytes after the last content entry also count as damage.
    if (!archive_.atEnd())
        return damaged();
    verified_ = true;
    return {};
}

ArchiveResult ArchiveReader::checkPlacement(const QString &destination) const
{
    // Walks each name's path under the destination one part at a time. On the way, a part may be
    // missing or a real folder; only the first part may be a link to a folder. The file's own
    // place must not be a real folder, but an existing file there passes.
    for (const QString &name : names_) {
        const QStringList parts = name.split(QLatin1Char('/'));
        QString path = destination;
        for (qsizetype part = 0; part < parts.size(); ++part) {
            path += QLatin1Char('/') + parts[part];
            const QFileInfo place(path);
            const bool last = part + 1 == parts.size();
            // The folder itself may be a link to a folder (the user's own
            // set-up, packed through it too); below it, no link is followed.
            const bool linkedFolder = part == 0 && place.isSymLink() && place.isDir();
            if (last ? place.isDir() && !place.isSymLink()
                     : !linkedFolder && (place.isSymLink() || (place.exists() && !place.isDir())))
                return failure(ArchiveResult::Misplaced, name);
        }
    }
    return {};
}

ArchiveResult ArchiveReader::extract(const QString &destination, const ArchiveProgress &progress)
{
    // extract() runs only after a successful verify(), so every entry is already known to
    // decompress to its recorded size and checksum.
    if (!verified_ || !archive_.seek(contentsStart_))
        return damaged();
    for (const QString &name : std::as_const(names_)) {
        const QString target = destination + QLatin1Char('/') + name;
        const QString folder = QFileInfo(target).absolutePath();
        if (!QDir().mkpath(folder))
            return failure(ArchiveResult::CannotCreateFolder, folder);
        Entry entry;
        if (!readEntry(&entry))
            return damaged();
        QFile file(target);
        // An existing file at the target is truncated and overwritten.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return failure(ArchiveResult::CannotWrite, target);
        bool sinkFailed = false;
        // sinkFailed separates a write failure at the destination from damage in the archive.
        if (!decompress(entry, &file, &sinkFailed))
            return sinkFailed ? failure(ArchiveResult::CannotWrite, target) : damaged();
        if (!file.flush())
            return failure(ArchiveResult::CannotWrite, target);
        file.close();
        if (progress)
            progress(archive_.pos(), archive_.size());
    }
    return {};
}

}  // namespace qm
