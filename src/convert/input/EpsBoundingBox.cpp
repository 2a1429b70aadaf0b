/*
 * Handles the bounding box of EPS figures. ResolveAtendBoundingBox looks for "%%BoundingBox:
 * (atend)" among the header comments, takes the last box the trailer names, and writes into a
 * given folder a copy of the figure with that box in place of the header line; it returns false
 * when there is nothing to resolve. ReadEpsBoundingBox returns the box as four numbers, preferring
 * %%HiResBoundingBox. It follows a binary preview header to its PostScript and an (atend) to the
 * trailer, and turns any thrown std::exception into no box. Reads use pread, which leaves the file
 * offset where it is, and read or write failures throw ProgramFailure carrying the system's error
 * text.
 */
#include "convert/input/EpsBoundingBox.h"

#include "convert/input/FontRepair.h"
#include "convert/job/ConversionTexts.h"
#include "platform/files/FileDescriptor.h"
#include "platform/text/ProgramFailure.h"
#include "platform/text/SystemErrorText.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

// How far into the file the header comments are looked for, and how much of
// its end holds the trailer.
constexpr qint64 kHeaderBytes = 64 * 1024;
// Only the last 64 KiB are searched for the trailer's box, so a box written earlier than that is
// not found.
constexpr qint64 kTrailerBytes = 64 * 1024;
constexpr qint64 kCopyChunk = 256 * 1024;

const QByteArray kBoundingBox = "%%BoundingBox:";

// Offsets into the header bytes; cutting [start, end) removes the line together with its line
// break.
struct HeaderLine {
    qint64 start = -1; // offset of the line
    qint64 end = -1;   // offset just past its line break
};

// The "%%BoundingBox: (atend)" line of the header comments, if any.
std::optional<HeaderLine> atendLine(const QByteArray &head)
{
    // The first line (at 0) may be anything, normally the "%!" line; after it, the first line that
    // is not a comment ends the header comments.
    qint64 at = 0;
    while (at < head.size()) {
        qint64 end = head.indexOf('\n', at);
        const bool whole = end >= 0;
        // A final line without '\n' ends at the buffer's end; at then becomes end + 1, which ends
        // the loop.
        if (!whole)
            end = head.size();
        QByteArray line = head.mid(at, end - at);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith("%%EndComments") || (at > 0 && !line.startsWith("%")))
            return std::nullopt;
        if (line.startsWith(kBoundingBox)) {
            // Only the first %%BoundingBox line counts, and a box that already holds numbers means
            // there is nothing to resolve.
            if (line.mid(kBoundingBox.size()).trimmed() != "(atend)")
                return std::nullopt;
            // For "%!PS\n%%BoundingBox: (atend)\n", start is 5 and end is 28, just past the '\n'
            // at 27.
            return HeaderLine{at, whole ? end + 1 : end};
        }
        at = end + 1;
    }
    return std::nullopt;
}

// The last box the trailer names, as four numbers.
std::optional<QByteArray> trailerBox(const QByteArray &tail)
{
    // The pattern takes four numbers, each optionally signed, with an optional \r at the line's
    // end; MultilineOption lets ^ and $ match at each line.
    static const QRegularExpression box(
        QStringLiteral("^%%BoundingBox:[ \\t]*(-?[0-9.]+[ \\t]+-?[0-9.]+[ \\t]+-?[0-9.]+[ \\t]+"
                       "-?[0-9.]+)[ \\t]*\\r?$"),
        QRegularExpression::MultilineOption);
    std::optional<QByteArray> last;
    // Latin-1 maps each byte to one character, so any bytes in the file convert without failing.
    QRegularExpressionMatchIterator matches = box.globalMatch(QString::fromLatin1(tail));
    while (matches.hasNext())
        last = matches.next().captured(1).toLatin1();
    return last;
}

// errno is read when the exception is built, so this must be called right after the failing call.
[[noreturn]] void failWith(const ProgramText &what)
{
    throw ProgramFailure(what.arg(SystemErrorText(errno)));
}

// Up to size bytes from offset on; fewer at the end of the file.
QByteArray readAt(int descriptor, qint64 offset, qint64 size)
{
    // The buffer is cut down to what was read; a read of 0 means the end of the file, and EINTR is
    // retried.
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < size) {
        const ssize_t done =
            ::pread(descriptor, bytes.data() + got, size_t(size - got), off_t(offset + got));
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            failWith(ConversionTexts::kCannotReadInput);
        if (done == 0)
            break;
        got += done;
    }
    bytes.truncate(got);
    return bytes;
}

void writeAll(int descriptor, const QByteArray &bytes)
{
    const char *at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t done = ::write(descriptor, at, size_t(left));
        if (done < 0 && errno == EINTR)
            continue;
        // A write that returns 0 counts as a failure, so the loop cannot spin without making
        // progress.
        if (done <= 0)
            failWith(ConversionTexts::kCannotWriteFigureCopy);
        at += done;
        left -= done;
    }
}

} // namespace

bool IsEpsFigure(const QString &path)
{
    return path.endsWith(QLatin1String(".eps"), Qt::CaseInsensitive);
}

// figure and folder are open descriptors; stop, when not null, is checked before each chunk is
// copied.
bool ResolveAtendBoundingBox(int figure, int folder, const std::atomic<bool> *stop)
{
    const qint64 size = FileSize(figure);
    if (size < 0)
        failWith(ConversionTexts::kCannotReadInput);
    const QByteArray head = readAt(figure, 0, kHeaderBytes);
    // A binary preview header: Ghostscript finds the PostScript inside itself.
    if (head.startsWith("\xC5\xD0\xD3\xC6"))
        return false;
    const std::optional<HeaderLine> line = atendLine(head);
    if (!line)
        return false;
    const std::optional<QByteArray> box =
        trailerBox(readAt(figure, std::max<qint64>(line->end, size - kTrailerBytes), kTrailerBytes));
    if (!box)
        return false;

    const QByteArray name = QFile::encodeName(kBoundingBoxCopyName);
    // A copy left over from before is unlinked first, because O_EXCL refuses a name that exists, a
    // symbolic link included.
    if (::unlinkat(folder, name.constData(), 0) != 0 && errno != ENOENT)
        failWith(ConversionTexts::kCannotWriteFigureCopy);
    const FileDescriptor copy(::openat(folder, name.constData(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!copy.isValid())
        failWith(ConversionTexts::kCannotWriteFigureCopy);
    // The copy is the bytes before the (atend) line, then the resolved line, such as
    // "%%BoundingBox: 0 0 612 792", then the file from the line's end onward.
    writeAll(copy.get(), head.left(line->start));
    writeAll(copy.get(), kBoundingBox + ' ' + *box + '\n');
    for (qint64 at = line->end;;) {
        if (stop != nullptr && stop->load(std::memory_order_relaxed))
            throw RepairStopped();
        // at is the offset into the source; shifting the limit right by 30 gives it in whole GiB
        // for the message.
        if (quint64(at) > kRepairedCopyLimit)
            throw ProgramFailure(
                ConversionTexts::kFigureCopyTooLarge.arg(kRepairedCopyLimit >> 30));
        const QByteArray chunk = readAt(figure, at, kCopyChunk);
        if (chunk.isEmpty())
            break;
        writeAll(copy.get(), chunk);
        at += chunk.size();
    }
    return true;
}

namespace {

const QByteArray kHiResBoundingBox = "%%HiResBoundingBox:";

// simplified() collapses runs of blanks before the split; "0 0 612 792" is accepted, while "10 10
// 10 20" is rejected for its zero width.
std::optional<EpsBox> parseBox(const QByteArray &numbers)
{
    const QList<QByteArray> fields = numbers.simplified().split(' ');
    if (fields.size() != 4)
        return std::nullopt;
    double values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = fields.at(i).toDouble(&ok);
        if (!ok)
            return std::nullopt;
    }
    const EpsBox box{values[0], values[1], values[2], values[3]};
    if (!(box.urx > box.llx && box.ury > box.lly))
        return std::nullopt;
    return box;
}

// The last line of text starting with key, what follows the key.
std::optional<QByteArray> lastValue(const QByteArray &text, const QByteArray &key)
{
    // A later matching line replaces an earlier one, so the last value wins.
    std::optional<QByteArray> found;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith(key))
            found = line.mid(key.size()).trimmed();
    }
    return found;
}

} // namespace

std::optional<EpsBox> ReadEpsBoundingBox(int figure)
{
    try {
        qint64 start = 0;
        qint64 size = FileSize(figure);
        if (size < 0)
            return std::nullopt;
        const QByteArray preview = readAt(figure, 0, 12);
        // A binary preview header names where its PostScript lies.
        if (preview.startsWith("\xC5\xD0\xD3\xC6") && preview.size() == 12) {
            // Reads four bytes at at as a little-endian unsigned number; for example, 1E 00 00 00
            // gives 30.
            auto word = [&preview](int at) {
                const auto *bytes = reinterpret_cast<const unsigned char *>(preview.constData());
                return qint64(bytes[at]) | qint64(bytes[at + 1]) << 8 |
                       qint64(bytes[at + 2]) << 16 | qint64(bytes[at + 3]) << 24;
            };
            start = word(4);
            // The length is held both to the header's own length field and to what the file holds
            // after start.
            size = std::min(size - start, word(8));
            if (start <= 0 || size <= 0)
                return std::nullopt;
        }
        // The header comments: up to "%%EndComments" or the first line that
        // is no comment.
        const QByteArray head = readAt(figure, start, std::min(size, kHeaderBytes));
        QByteArray comments;
        qint64 at = 0;
        while (at < head.size()) {
            qint64 end = head.indexOf('\n', at);
            if (end < 0)
                end = head.size();
            const QByteArray line = head.mid(at, end - at);
            if (line.startsWith("%%EndComments") || (at > 0 && !line.startsWith("%")))
                break;
            comments += line + '\n';
            at = end + 1;
        }
        QByteArray tail;
        // The trailer is read the first time an (atend) needs it and then kept for the second key,
        // within the PostScript section.
        auto boxOf = [&](const QByteArray &key) -> std::optional<EpsBox> {
            std::optional<QByteArray> value = lastValue(comments, key);
            if (value && *value == "(atend)") {
                if (tail.isNull())
                    tail = readAt(figure, start + std::max<qint64>(0, size - kTrailerBytes),
                                  std::min(size, kTrailerBytes));
                value = lastValue(tail, key);
            }
            return value ? parseBox(*value) : std::nullopt;
        };
        // The finer box is tried first, and %%BoundingBox is used only when it is missing or
        // invalid.
        if (const std::optional<EpsBox> box = boxOf(kHiResBoundingBox))
            return box;
        return boxOf(kBoundingBox);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Returns either path unchanged or the path of the resolved copy in folder, for passing on in
// place of the figure.
QString ResolveAtendBoundingBox(const QString &path, const QString &folder)
{
    const FileDescriptor figure = OpenRegularFile(path, nullptr);
    if (!figure.isValid())
        return path; // Ghostscript reports what is wrong with it
    // A failure to open the folder throws, whereas an unreadable figure, handled just above,
    // returns its path unchanged.
    const FileDescriptor target(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!target.isValid())
        failWith(ConversionTexts::kCannotOpenFigureFolder);
    if (!ResolveAtendBoundingBox(figure.get(), target.get()))
        return path;
    return QDir(folder).filePath(kBoundingBoxCopyName);
}
