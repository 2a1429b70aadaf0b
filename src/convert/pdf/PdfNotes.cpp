#include "convert/pdf/PdfNotes.h"

#include <QRegularExpression>

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The object "number 0 obj" ... "endobj" of pdf, or empty.
QByteArray objectOf(const QByteArray &pdf, const QByteArray &number)
{
    for (const QByteArray &start : {"\n" + number + " 0 obj", "\r" + number + " 0 obj"}) {
        const qsizetype at = pdf.indexOf(start);
        if (at < 0)
            continue;
        const qsizetype end = pdf.indexOf("endobj", at);
        return end < 0 ? QByteArray() : pdf.mid(at + 1, end - at - 1);
    }
    return {};
}

// The bytes of the object's stream, inflated where it is compressed with
// FlateDecode (the only filter pdfwrite puts on a glyph's stream).
QByteArray streamOf(const QByteArray &object)
{
    qsizetype begin = object.indexOf("stream");
    const qsizetype end = object.lastIndexOf("endstream");
    if (begin < 0 || end < begin)
        return {};
    begin += 6;
    if (object.mid(begin, 2) == "\r\n")
        begin += 2;
    else if (begin < object.size() && (object.at(begin) == '\n' || object.at(begin) == '\r'))
        ++begin;
    const QByteArray raw = object.mid(begin, end - begin);
    if (!object.left(begin).contains("/FlateDecode"))
        return raw;
    // qUncompress wants zlib's data after the length it will unpack to, big
    // endian; a glyph's procedure is short.
    constexpr quint32 kAtMost = 1 << 20;
    QByteArray framed(4, '\0');
    framed[0] = char(kAtMost >> 24);
    framed[1] = char((kAtMost >> 16) & 0xff);
    framed[2] = char((kAtMost >> 8) & 0xff);
    framed[3] = char(kAtMost & 0xff);
    return qUncompress(framed + raw);
}

// The first glyph procedure a Type 3 font dictionary names, by its object
// number; its /CharProcs is a dictionary in place or one of its own.
QByteArray firstGlyphOf(const QByteArray &pdf, const QByteArray &font)
{
    static const QRegularExpression charProcs(QStringLiteral("/CharProcs\\s*(?:(\\d+)\\s+0\\s+R|<<)"));
    static const QRegularExpression reference(QStringLiteral("/[^\\s/<>\\[\\]()]+\\s*(\\d+)\\s+0\\s+R"));
    const QRegularExpressionMatch procs = charProcs.match(QString::fromLatin1(font));
    if (!procs.hasMatch())
        return {};
    const QString dictionary = procs.captured(1).isEmpty()
                                   ? QString::fromLatin1(font.mid(procs.capturedEnd(0)))
                                   : QString::fromLatin1(objectOf(pdf, procs.captured(1).toLatin1()));
    const QRegularExpressionMatch glyph = reference.match(dictionary);
    return glyph.hasMatch() ? glyph.captured(1).toLatin1() : QByteArray();
}

} // namespace

bool HasBitmapFonts(const QByteArray &pdf)
{
    static const QRegularExpression type3(QStringLiteral("/Subtype\\s*/Type3\\b"));
    QRegularExpressionMatchIterator found = type3.globalMatch(QString::fromLatin1(pdf));
    while (found.hasNext()) {
        const qsizetype at = found.next().capturedStart();
        // The font's own dictionary: from its "obj" to its "endobj".
        const qsizetype begin = pdf.lastIndexOf(" obj", at);
        const qsizetype end = pdf.indexOf("endobj", at);
        if (begin < 0 || end < 0)
            continue;
        const QByteArray glyph = firstGlyphOf(pdf, pdf.mid(begin, end - begin));
        if (glyph.isEmpty())
            continue;
        const QByteArray procedure = streamOf(objectOf(pdf, glyph));
        // An inline image mask, or an image drawn as a mask.
        if (procedure.contains("BI") &&
            (procedure.contains("/IM true") || procedure.contains("/ImageMask true")))
            return true;
    }
    return false;
}

bool HasBitmapFonts(int descriptor)
{
    struct stat st {};
    if (::fstat(descriptor, &st) != 0 || st.st_size <= 0)
        return false;
    const qint64 from = std::max<qint64>(0, qint64(st.st_size) - kFontTailBytes);
    QByteArray tail(qsizetype(qint64(st.st_size) - from), Qt::Uninitialized);
    qint64 read = 0;
    while (read < tail.size()) {
        const ssize_t got = ::pread(descriptor, tail.data() + read, size_t(tail.size() - read),
                                    off_t(from + read));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        read += got;
    }
    tail.truncate(qsizetype(read));
    // Objects begin on a line of their own: the cut may fall inside one.
    return HasBitmapFonts(QByteArray("\n") + tail);
}

QStringList LeftOutLines(const QByteArray &transcript)
{
    static const QRegularExpression leftOut(
        QStringLiteral("will not be present in (?:the )?output|discarding|dropping|"
                       "not (?:be )?embedded|(?:image|annotation)s? (?:was |were )?(?:ignored|"
                       "omitted|removed)"),
        QRegularExpression::CaseInsensitiveOption);
    // A message Ghostscript wraps goes on, indented, on the next line after
    // a comma: one line again.
    QStringList joined;
    for (const QString &line : QString::fromUtf8(transcript).split(QLatin1Char('\n'))) {
        if (!joined.isEmpty() && joined.last().trimmed().endsWith(QLatin1Char(',')) &&
            (line.startsWith(QLatin1Char(' ')) || line.startsWith(QLatin1Char('\t'))))
            joined.last() = joined.last().trimmed() + QLatin1Char(' ') + line.trimmed();
        else
            joined.append(line);
    }
    QStringList lines;
    for (const QString &line : std::as_const(joined)) {
        QString trimmed = line.trimmed();
        // Ghostscript's own lines start with its name and version.
        static const QRegularExpression product(QStringLiteral("^GPL Ghostscript [0-9.]+:\\s*"));
        trimmed.remove(product);
        if (!trimmed.isEmpty() && leftOut.match(trimmed).hasMatch() && !lines.contains(trimmed))
            lines.append(trimmed);
    }
    return lines;
}
