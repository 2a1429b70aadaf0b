/*
 * Supports PDF/A output around Ghostscript. It finds the sRGB profile of the installation a
 * Ghostscript program belongs to and caches the result per program path. It reads a document's
 * %%Title from its header comments and reduces that title to printable ASCII. From these it writes
 * two PostScript files, one read before the document and one after it. Once the run is over, it
 * picks out the lines of Ghostscript's transcript that show PDF/A was lost. The profile cache is
 * guarded by a mutex, and the rest of the code keeps no state.
 */
#include "convert/pdf/PdfArchive.h"

#include "platform/text/PostScriptString.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QVersionNumber>

#include <algorithm>
#include <cerrno>

#include <unistd.h>

namespace {

// A header's comments come first; a title further on is no title of the
// document's.
constexpr qint64 kHeaderBytes = 64 * 1024;
// The decoded title is cut to this many UTF-16 units after its whitespace is collapsed.
constexpr qsizetype kLongestTitle = 512;

// Looks for iccprofiles/srgb.icc under prefix/share/ghostscript, in the version folders sorted
// newest first by QVersionNumber, so "10.02.1" is tried before "9.56.1". After them it tries the
// shared folder itself. It returns the absolute path of the first match that is a regular file, or
// empty.
QString profileBelow(const QString &prefix)
{
    const QDir shared(prefix + QStringLiteral("/share/ghostscript"));
    if (!shared.exists())
        return {};
    QStringList versions = shared.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) {
        return QVersionNumber::fromString(a) > QVersionNumber::fromString(b);
    });
    versions.append(QString()); // some installations keep the profiles beside the versions
    for (const QString &version : std::as_const(versions)) {
        const QString profile = shared.absoluteFilePath(
            version.isEmpty() ? QStringLiteral("iccprofiles/srgb.icc")
                              : version + QStringLiteral("/iccprofiles/srgb.icc"));
        if (QFileInfo(profile).isFile())
            return QFileInfo(profile).absoluteFilePath();
    }
    return {};
}

// Tries the path as given, then its canonical path when that differs, so a link such as
// /usr/local/bin/gs pointing into /opt/gs/bin/gs lets both /usr/local and /opt/gs be searched, in
// that order.
QString lookUpProfile(const QString &ghostscriptPath)
{
    QStringList programs{QFileInfo(ghostscriptPath).absoluteFilePath()};
    const QString real = QFileInfo(ghostscriptPath).canonicalFilePath();
    if (!real.isEmpty() && !programs.contains(real))
        programs.append(real);
    for (const QString &program : std::as_const(programs)) {
        // <prefix>/bin/gs
        const QString prefix = QFileInfo(QFileInfo(program).absolutePath()).absolutePath();
        const QString profile = profileBelow(prefix);
        if (!profile.isEmpty())
            return profile;
    }
    return {};
}

// Uses pread from offset 0, so the caller's file offset is untouched. It retries on EINTR and
// stops at end of file or on an error, keeping what was read: a 300-byte file gives 300 bytes, and
// a larger one gives kHeaderBytes.
QByteArray readHeader(int document)
{
    QByteArray bytes(qsizetype(kHeaderBytes), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t done =
            ::pread(document, bytes.data() + got, size_t(bytes.size() - got), off_t(got));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            break;
        got += done;
    }
    bytes.truncate(got);
    return bytes;
}

// The bytes a PostScript string "(…)" stands for.
QByteArray unescapedString(const QByteArray &body)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const char c = body.at(i);
        // A backslash that ends the body is kept as it is.
        if (c != '\\' || i + 1 >= body.size()) {
            bytes.append(c);
            continue;
        }
        const char next = body.at(++i);
        if (next >= '0' && next <= '7') {
            int value = next - '0';
            // One to three octal digits in all, the first already read: "\12" gives byte 10, and
            // "\101x" stops before the "x".
            for (int digits = 1; digits < 3 && i + 1 < body.size() && body.at(i + 1) >= '0' &&
                                 body.at(i + 1) <= '7';
                 ++digits)
                value = value * 8 + (body.at(++i) - '0');
            // Three octal digits can exceed a byte: "\777" is 511, kept as 511 & 0xff = 255.
            bytes.append(char(value & 0xff));
            continue;
        }
        switch (next) {
        case 'n':
            bytes.append('\n');
            break;
        case 'r':
            bytes.append('\r');
            break;
        case 't':
            bytes.append('\t');
            break;
        case 'b':
            bytes.append('\b');
            break;
        case 'f':
            bytes.append('\f');
            break;
        // Any other escaped character stands for itself, so "\(" gives "(" and "\\" gives one
        // backslash.
        default:
            bytes.append(next);
        }
    }
    return bytes;
}

// Strict UTF-8 first; if any byte sequence is invalid, the whole text is read as Latin-1, so a
// lone 0xE4 becomes "ä" rather than a replacement character.
QString decoded(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

} // namespace

// The cache keeps empty results too, so a program without a profile is searched only once. The
// lock is held during the search, so concurrent first calls for one path search once.
QString FindSrgbProfile(const QString &ghostscriptPath)
{
    static QMutex mutex;
    static QHash<QString, QString> found;
    const QMutexLocker lock(&mutex);
    const auto known = found.constFind(ghostscriptPath);
    if (known != found.constEnd())
        return *known;
    const QString profile = lookUpProfile(ghostscriptPath);
    found.insert(ghostscriptPath, profile);
    return profile;
}

QString DocumentTitle(int document)
{
    const QByteArray header = readHeader(document);
    // Only a PostScript document (starting "%!") is searched.
    if (!header.startsWith("%!"))
        return {};
    qsizetype at = 0;
    while (at < header.size()) {
        qsizetype end = at;
        while (end < header.size() && header.at(end) != '\n' && header.at(end) != '\r')
            ++end;
        const QByteArray line = header.mid(at, end - at);
        at = end + 1;
        // A CRLF line end yields an empty line between the CR and the LF, which is skipped here.
        if (line.isEmpty())
            continue;
        // The header's comments end at its first line that is no comment.
        if (!line.startsWith('%') || line.startsWith("%%EndComments"))
            break;
        if (!line.startsWith("%%Title:"))
            continue;
        // Eight is the length of "%%Title:".
        QByteArray value = line.mid(8).trimmed();
        // "(atend)" defers the title to the trailer, beyond the header that was read.
        if (value == "(atend)")
            return {};
        if (value.size() >= 2 && value.startsWith('(') && value.endsWith(')'))
            value = unescapedString(value.mid(1, value.size() - 2));
        // simplified() collapses runs of whitespace, including the newlines an escape may produce,
        // into single spaces.
        QString title = decoded(value).simplified();
        title.truncate(kLongestTitle);
        return title;
    }
    return {};
}

// Works one UTF-16 unit at a time. A unit that is neither in the table nor has a printable ASCII
// part becomes "?", or a space when it is whitespace. A combining mark or a low surrogate adds
// nothing, so a character beyond the BMP gives a single "?" from its high surrogate.
QByteArray ArchiveTitle(const QString &title)
{
    static const struct {
        char16_t letter;
        const char *ascii;
    } german[] = {{u'ä', "ae"}, {u'ö', "oe"}, {u'ü', "ue"}, {u'Ä', "Ae"},
                  {u'Ö', "Oe"}, {u'Ü', "Ue"}, {u'ß', "ss"}};
    QByteArray ascii;
    for (const QChar c : title) {
        const auto special = std::find_if(std::begin(german), std::end(german),
                                          [c](const auto &entry) { return entry.letter == c; });
        if (special != std::end(german)) {
            ascii.append(special->ascii);
            continue;
        }
        // "é" is "e" with an accent: the letter stays.
        const QString base = QString(c).normalized(QString::NormalizationForm_KD);
        bool any = false;
        for (const QChar part : base) {
            if (part.unicode() >= 0x20 && part.unicode() < 0x7f) {
                ascii.append(char(part.unicode()));
                any = true;
            }
        }
        if (!any && !c.isMark() && !c.isLowSurrogate())
            ascii.append(c.isSpace() ? ' ' : '?');
    }
    ascii.replace('(', '[').replace(')', ']').replace('\\', '/');
    // simplified() trims and collapses spaces, so "a  (b)" becomes "a [b]".
    return ascii.simplified();
}

// Run before the document: its pdfmarks pass through a procedure of ours
// first. A link or other annotation gets the print flag (/F 4) where the
// document sets no flags, as PDF/A requires, or Ghostscript leaves it out;
// the document's information (title, author, subject, keywords) is put in
// printable ASCII, as the %%Title below is, or Ghostscript discards it as
// beyond what it can write into the XMP metadata (a title in UTF-16, as
// hyperref writes it, among them). A later DOCINFO wins over an earlier one:
// the document's own title over the one from %%Title.
const char kPdfmarkFilter[] =
    "/pagora_ascii [\n"
    "  (A) (A) (A) (A) (Ae) (A) (AE) (C) (E) (E) (E) (E) (I) (I) (I) (I)\n"
    "  (D) (N) (O) (O) (O) (O) (Oe) (x) (O) (U) (U) (U) (Ue) (Y) (Th) (ss)\n"
    "  (a) (a) (a) (a) (ae) (a) (ae) (c) (e) (e) (e) (e) (i) (i) (i) (i)\n"
    "  (d) (n) (o) (o) (o) (o) (oe) (?) (o) (u) (u) (u) (ue) (y) (th) (y)\n"
    "] def\n"
    "/pagora_letter {\n"
    "  dup 16#C0 ge 1 index 16#FF le and\n"
    "  { 16#C0 sub pagora_ascii exch get }\n"
    "  { dup 32 ge 1 index 127 lt and\n"
    "    { dup 40 eq { pop 91 } if dup 41 eq { pop 93 } if dup 92 eq { pop 47 } if\n"
    "      1 string dup 0 4 -1 roll put }\n"
    "    { pop (?) } ifelse\n"
    "  } ifelse\n"
    "} bind def\n"
    "/pagora_plain {\n"
    "  10 dict begin\n"
    "  /src exch def\n"
    "  /wide src length 2 ge { src 0 get 254 eq src 1 get 255 eq and } { false } ifelse def\n"
    "  /buf src length 2 mul 1 add string def\n"
    "  /w 0 def\n"
    "  wide { 2 2 src length 2 sub } { 0 1 src length 1 sub } ifelse\n"
    "  {\n"
    "    /i exch def\n"
    "    wide { src i get 256 mul src i 1 add get add } { src i get } ifelse\n"
    "    pagora_letter\n"
    "    dup buf exch w exch putinterval\n"
    "    length w add /w exch def\n"
    "  } for\n"
    "  buf 0 w getinterval\n"
    "  end\n"
    "} bind def\n"
    "/pagora_pdfmark /pdfmark load def\n"
    "/pdfmark {\n"
    "  dup /ANN eq {\n"
    "    counttomark array astore\n"
    "    false 1 index { /F eq or } forall\n"
    "    { aload pop } { aload pop pop /F 4 /ANN } ifelse\n"
    "  } if\n"
    "  dup /DOCINFO eq {\n"
    "    counttomark array astore\n"
    "    { dup type /stringtype eq { pagora_plain } if } forall\n"
    "  } if\n"
    "  pagora_pdfmark\n"
    "} bind def\n";

QByteArray PdfaDefinition(const QString &title)
{
    // The filter comes first, so the Title pdfmark below, and every pdfmark of the document,
    // passes through its redefined pdfmark.
    QByteArray definition = QByteArray("%!\n") + kPdfmarkFilter;
    const QByteArray asciiTitle = ArchiveTitle(title);
    // An empty ASCII title adds no DOCINFO at all.
    if (!asciiTitle.isEmpty())
        definition += "[ /Title (" + PostScriptStringBody(asciiTitle) + ") /DOCINFO pdfmark\n";
    return definition;
}

// The profile is opened inside "stopped". If opening fails, the message is printed and cleartomark
// removes the mark and the stream reference pushed for the unfinished PUT, so nothing half-made
// reaches the PDF. Otherwise the stream is filled, an OutputIntent dictionary is made, and the
// catalogue is pointed at it.
QByteArray PdfaOutputIntent(const QString &profilePath)
{
    return
        "%!\n"
        "[ /_objdef {icc_PDFA} /type /stream /OBJ pdfmark\n"
        "[ {icc_PDFA} << /N 3 >> /PUT pdfmark\n"
        "[ {icc_PDFA}\n"
        "{ (" + PostScriptStringBody(profilePath.toUtf8()) + ") (r) file } stopped\n"
        "{\n"
        "  (PDF/A processing aborted: the sRGB profile cannot be read.\\n) print\n"
        "  cleartomark\n"
        "} {\n"
        "  /PUT pdfmark\n"
        "  [ /_objdef {OutputIntent_PDFA} /type /dict /OBJ pdfmark\n"
        "  [ {OutputIntent_PDFA} <<\n"
        "    /Type /OutputIntent\n"
        "    /S /GTS_PDFA1\n"
        "    /DestOutputProfile {icc_PDFA}\n"
        "    /OutputConditionIdentifier (sRGB)\n"
        "  >> /PUT pdfmark\n"
        "  [ {Catalog} << /OutputIntents [ {OutputIntent_PDFA} ] >> /PUT pdfmark\n"
        "} ifelse\n";
}

// The transcript is read as UTF-8 and split at line feeds. Each non-empty trimmed line that
// matches is kept once, in order of first appearance.
QStringList PdfaLostLines(const QByteArray &transcript)
{
    // Matching ignores case. "processing aborted" also catches the line PdfaOutputIntent prints
    // for an unreadable profile.
    static const QRegularExpression lost(
        QStringLiteral("reverting to normal|falling back|processing aborted|aborting conversion|"
                       "may not (?:be (?:a |valid )?|conform to )PDF/A|"
                       "(?:cannot|can't|could not|unable to) (?:be )?embed"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList lines;
    const QStringList all = QString::fromUtf8(transcript).split(QLatin1Char('\n'));
    for (const QString &line : all) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty() && lost.match(trimmed).hasMatch() && !lines.contains(trimmed))
            lines.append(trimmed);
    }
    return lines;
}
