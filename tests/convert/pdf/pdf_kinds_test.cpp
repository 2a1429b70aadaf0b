/*
 * Runs each PDF kind through checks at two levels: the argument table each kind adds to the
 * Ghostscript command line, the parsers for a document's %%Title header and Ghostscript's
 * transcript, and real conversions whose output is inspected with pdffonts, pdfinfo, pdftoppm and
 * qpdf. The PdfKinds fixture points TMPDIR at its own temporary directory while a test runs and
 * restores it afterwards. It writes outputs into m_docs and collects every dialog a job shows in
 * m_dialogs, so tests can compare the success or failure text. Most conversions go through
 * ConvertWithGhostscript and wait for the job; one test drives a ConversionQueue instead, to
 * exercise the retry with substituted fonts.
 */
#include "convert/job/ConversionJob.h"
#include "convert/queue/ConversionQueue.h"
#include "convert/job/GhostscriptArguments.h"
#include "convert/job/GhostscriptConversion.h"
#include "convert/pdf/PdfArchive.h"
#include "convert/pdf/PdfKind.h"
#include "convert/pdf/PdfNotes.h"

#include "JobTestSupport.h"
#include "ScriptedPresenter.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <unistd.h>

using TestFiles::readBytes;
using TestFiles::runTool;
using TestFiles::writeBytes;

namespace {

// First line of every success explanation. The output path follows directly, then a "PDF-Art" line
// for any kind but Standard, then any "Hinweis" lines.
const QString kSuccessHead = QStringLiteral("Die PDF-Datei wurde erstellt:\n");

// Path of the sRGB ICC profile in the installation of the Ghostscript the tests run. The archive
// tests treat an empty result as "no profile" and stop at their first assertion.
QString profileOfRealGhostscript()
{
    return FindSrgbProfile(TestFiles::realGhostscript());
}

// The "emb" column of pdffonts, one entry per font.
QStringList embeddedColumn(const QString &pdf)
{
    // pdffonts prints a header line and a dashed rule before one line per font. So fewer than two
    // lines means there was no usable output, and the font rows start at index 2.
    const QStringList lines = QString::fromUtf8(runTool(QStringLiteral("pdffonts"), {pdf}))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A one-element list that equals no expected list makes the caller's comparison fail with a
    // readable value.
    if (lines.size() < 2)
        return {QStringLiteral("pdffonts failed")};
    // The column is found from where "emb" sits in the header. Three characters are taken, so a
    // "no" entry reads as "no " with its trailing space, as the tests expect.
    const qsizetype column = lines.first().indexOf(QLatin1String("emb"));
    QStringList embedded;
    for (qsizetype i = 2; i < lines.size(); ++i)
        embedded << lines.at(i).mid(column, 3);
    return embedded;
}

// The PDF as qpdf writes it with every stream uncompressed: its objects can
// be read as text.
QString plainPdf(const QString &pdf)
{
    // --qdf with object streams disabled makes qpdf write every object on its own and
    // uncompressed. "-" sends the result to standard output, which runTool returns.
    const QStringList arguments{QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"),
                                pdf, QStringLiteral("-")};
    // Latin-1 maps each byte to one character, so binary stream data cannot fail the decoding, and
    // toLatin1 later gives the same bytes back.
    return QString::fromLatin1(runTool(QStringLiteral("qpdf"), arguments));
}

QString pdfInfo(const QString &pdf, const QString &field)
{
    // pdfinfo prints "Field:   value" lines. With the multiline option, ^ ties the field to the
    // start of a line, so a field name inside another field's value does not match. The field is
    // inserted unescaped, so it must hold no regex metacharacters.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^") + field + QStringLiteral(":\\s+(.*)$"),
                           QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {pdf})));
    // An absent field yields an empty string, so a missing title shows up as a failed comparison,
    // not a crash.
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

// The first page rendered at a low resolution: whether any pixel has colour.
bool pageHasColour(const QString &pdf)
{
    // Rendering at 30 dpi keeps the pixel scan short, and -f 1 -l 1 limits the output to the first
    // page. With no output root given, pdftoppm writes a binary PPM to standard output.
    const QByteArray ppm = runTool(QStringLiteral("pdftoppm"),
                                   {QStringLiteral("-r"), QStringLiteral("30"),
                                    QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                    QStringLiteral("1"), pdf});
    // "P6\n<w> <h>\n255\n" and the pixels.
    const QList<QByteArray> head = ppm.left(64).split('\n');
    // Anything else than a three-line P6 header makes the offset computed below meaningless.
    EXPECT_GE(head.size(), 3);
    EXPECT_EQ(head.value(0), QByteArray("P6"));
    // Pixels begin after the three header lines and their three newlines. For the header "P6",
    // "255 330", "255" that is 2 + 7 + 3 + 3 = 15 bytes in. A comment line in the header would
    // shift this.
    const qsizetype start = head.value(0).size() + head.value(1).size() + head.value(2).size() + 3;
    // At least one whole pixel must follow the header, or the loop below would vacuously report
    // "no colour".
    EXPECT_GT(ppm.size(), start + 3);
    // Each pixel is three bytes, R then G then B. A grey pixel has three equal channels, so any
    // inequality means colour.
    for (qsizetype i = start; i + 2 < ppm.size(); i += 3) {
        // QByteArray::at returns char, which may be signed. Without the quint8 cast, bytes above
        // 127 would compare as negative values.
        const int r = quint8(ppm.at(i)), g = quint8(ppm.at(i + 1)), b = quint8(ppm.at(i + 2));
        if (r != g || g != b)
            return true;
    }
    return false;
}

// Whether the first page, rendered at a low resolution, shows half-transparent
// red over blue somewhere: a purple neither colour has alone.
bool pageShowsRedOverBlue(const QString &pdf)
{
    const QByteArray ppm = runTool(QStringLiteral("pdftoppm"),
                                   {QStringLiteral("-r"), QStringLiteral("30"),
                                    QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                    QStringLiteral("1"), pdf});
    const QList<QByteArray> head = ppm.left(64).split('\n');
    // Same pixel offset as in pageHasColour, without its header checks.
    const qsizetype start = head.value(0).size() + head.value(1).size() + head.value(2).size() + 3;
    for (qsizetype i = start; i + 2 < ppm.size(); i += 3) {
        const int r = quint8(ppm.at(i)), g = quint8(ppm.at(i + 1)), b = quint8(ppm.at(i + 2));
        // A purple band: red and blue both within 91..169 and green below 60. An even blend of red
        // over blue, such as (127, 0, 128), passes. Pure red (255, 0, 0), pure blue (0, 0, 255)
        // and white or grey fail.
        if (r > 90 && r < 170 && b > 90 && b < 170 && g < 60)
            return true;
    }
    return false;
}

QString documentFixture(const char *name)
{
    // Fixtures of whole documents live under documents/ in the test data.
    return TestFiles::fixture(QStringLiteral("documents/") + QLatin1String(name));
}

// A page with a photograph-like image: 600 x 600 pixels of smooth colour with
// some grain, over two inches (300 dpi).
QByteArray documentWithLargeImage()
{
    constexpr int side = 600;
    QByteArray pixels;
    pixels.reserve(side * side * 3);
    // The fixed seed makes the grain, and therefore the file sizes compared by the test, the same
    // on every run.
    QRandomGenerator random(21);
    // With these amplitudes each channel stays within 16..240, and the clamp keeps the narrowing
    // to char inside one byte in any case.
    const auto channel = [](double value) { return char(std::clamp(int(value), 0, 255)); };
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // bounded's upper bound is exclusive, so the grain is -12..12. The noise keeps the
            // image from compressing well, so its resolution dominates the PDF's size.
            const int grain = random.bounded(-12, 13);
            // Each channel varies with its own period, which gives smooth, photograph-like
            // gradients rather than flat areas.
            pixels.append(channel(128 + 100 * std::sin(x / 23.0) * std::cos(y / 31.0) + grain));
            pixels.append(channel(128 + 90 * std::sin((x + y) / 41.0) + grain));
            pixels.append(channel(128 + 80 * std::cos(x * y / 9000.0) + grain));
        }
    }
    // "144 144 scale" makes the image two inches square (144 / 72), so 600 pixels give 300 dpi.
    // The matrix [600 0 0 -600 0 600] maps rows top-down. colorimage with false and 3 reads one
    // interleaved RGB source of 8-bit samples from currentfile: exactly the 600 × 600 × 3 =
    // 1,080,000 bytes that follow its line.
    return "%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n"
           "72 400 translate 144 144 scale\n"
           "600 600 8 [600 0 0 -600 0 600] currentfile false 3 colorimage\n" +
           pixels + "\nshowpage\n%%EOF\n";
}

class PdfKinds : public testing::Test
{
protected:
    void SetUp() override
    {
        // Every test of the fixture runs the real Ghostscript, so without it nothing here can run.
        ASSERT_FALSE(TestFiles::realGhostscript().isEmpty()) << "gs is needed";
        // TMPDIR is saved, then pointed at m_tmp so the conversion's temporary files land in a
        // directory removed with the fixture. TearDown puts the saved value back.
        m_savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", m_tmp.path().toUtf8());
    }
    void TearDown() override { qputenv("TMPDIR", m_savedTmp); }

    // Outputs and generated inputs go into m_docs, which one test requires to hold nothing but its
    // own two files.
    QString doc(const QString &name) const { return m_docs.filePath(name); }

    // Converts input (a fixture or a file of the test) as a single drop of
    // the given kind; the dialogs are kept in m_dialogs.
    ConversionJob::Outcome convert(const QString &input, const QString &output, PdfKind kind,
                                   const QString &gs = TestFiles::realGhostscript())
    {
        // The job reports its dialogs into m_dialogs. The returned outcome is the one the job has
        // once waitForJob sees it finish.
        ConversionJob *job = ConvertWithGhostscript(gs, input, output, m_dialogs, nullptr, kind);
        return JobTestSupport::waitForJob(job);
    }

    QTemporaryDir m_docs;
    QTemporaryDir m_tmp;
    QByteArray m_savedTmp;
    // shown accumulates across conversions, so tests that convert in a loop clear it before each
    // one.
    ScriptedPresenter m_dialogs;
};

} // namespace

TEST(PdfKindTable, EachKindAddsItsOwnArgumentsAndStandardAddsNone)
{
    const QString in = QStringLiteral("in.ps");
    const QString out = QStringLiteral("output.pdf");
    // Omitting the kind must give the same command line as PdfKind::Standard, with or without a
    // prolog or figure flag.
    const QStringList standard = GhostscriptArguments(in, out, QString(), false);
    EXPECT_EQ(GhostscriptArguments(in, out, QString(), false, PdfKind::Standard), standard);
    // With a prolog and as a figure too.
    EXPECT_EQ(GhostscriptArguments(in, out, QStringLiteral("p.ps"), true, PdfKind::Standard),
              GhostscriptArguments(in, out, QStringLiteral("p.ps"), true));

    // -c runs the PostScript that empties NeverEmbed, so no font is exempt from embedding. -f
    // switches back to reading the following arguments as files.
    const QStringList embedAll{"-c", "<< /NeverEmbed [ ] >> setdistillerparams", "-f"};
    const struct {
        PdfKind kind;
        const char *key;
        const char *name;
        QStringList added;
    } cases[] = {
        {PdfKind::Standard, "standard", "Standard", {}},
        {PdfKind::Archive, "pdfa", "Archiv (PDF/A-2b)",
         QStringList{"-dPDFA=2", "-dPDFACompatibilityPolicy=1", "-sColorConversionStrategy=RGB",
                     "--permit-file-read=/gs/srgb.icc"} +
             embedAll + QStringList{"./pdfa_def.ps"}},
        {PdfKind::Print, "print", "Druck",
         QStringList{"-dPDFSETTINGS=/prepress", "-dEmbedAllFonts=true"} + embedAll},
        {PdfKind::SmallFile, "small", "Kleine Datei", {"-dPDFSETTINGS=/ebook"}},
        {PdfKind::Grayscale, "gray", "Graustufen", {"-sColorConversionStrategy=Gray"}},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.key);
        // Only kinds that need a definition file get the definition and intent names. Every other
        // kind is passed empty strings for them.
        const bool archive = PdfKindNeedsDefinition(entry.kind);
        const QStringList arguments = GhostscriptArguments(
            in, out, QStringLiteral("prolog.ps"), false, entry.kind, QStringLiteral("/gs/srgb.icc"),
            archive ? kPdfaDefinitionName : QString(), archive ? kPdfaIntentName : QString());
        // The kind's own between the output and the files, the prolog and
        // the input as in every run, an archive's output intent after them.
        const QStringList plain = GhostscriptArguments(in, out, QStringLiteral("prolog.ps"), false);
        // The expected list inserts the kind's arguments before the last two plain arguments. For
        // Grayscale that is plain[0 .. n-3] + {"-sColorConversionStrategy=Gray"} + the last two,
        // with nothing after them.
        EXPECT_EQ(arguments, plain.mid(0, plain.size() - 2) + entry.added +
                                 plain.mid(plain.size() - 2) +
                                 (archive ? QStringList{"./pdfa_intent.ps"} : QStringList()));
        // Keys must round-trip through PdfKindKey and PdfKindFromKey. The name is the text shown
        // after "PDF-Art:" in the success dialog.
        EXPECT_EQ(PdfKindKey(entry.kind), QLatin1String(entry.key));
        EXPECT_EQ(PdfKindFromKey(QLatin1String(entry.key)), entry.kind);
        EXPECT_EQ(PdfKindName(entry.kind), QString::fromUtf8(entry.name));
    }
    // Keys match exactly: another case, another spelling, a trailing space and the empty string
    // all give no kind.
    for (const char *unknown : {"", "PDFA", "pdf/a", "grey", "standard "})
        EXPECT_FALSE(PdfKindFromKey(QLatin1String(unknown))) << unknown;
}

TEST(PdfKindTable, TitleComesFromTheHeadersTitleComment)
{
    const struct {
        QByteArray document;
        QString title;
        QByteArray ascii;
    } cases[] = {
        {"%!PS-Adobe-3.0\n%%Title: Jahresbericht 2024\n%%EndComments\n", "Jahresbericht 2024",
         "Jahresbericht 2024"},
        {"%!PS\r\n%%Creator: x\r\n%%Title: (Gr\\374\\337e \\(Entwurf\\) a\\\\b)\r\n",
         QString::fromUtf8("Grüße (Entwurf) a\\b"), "Gruesse [Entwurf] a/b"},
        {"%!PS\n%%Title: caf\xc3\xa9  \t na\xc3\xafve\n", QString::fromUtf8("café naïve"),
         "cafe naive"},
        {"%!PS\n%%Title: \xe6\x97\xa5\xe6\x9c\xac\n", QString::fromUtf8("日本"), "??"},
        // Not in the header, deferred to the trailer, or no PostScript.
        {"%!PS\n%%EndComments\n%%Title: late\n", {}, {}},
        {"%!PS\n/x 1 def\n%%Title: late\n", {}, {}},
        {"%!PS\n%%Title: (atend)\n", {}, {}},
        {"%%Title: no header\n", {}, {}},
        {"", {}, {}},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.document.constData());
        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        file.write(entry.document);
        file.flush();
        // DocumentTitle reads from a file descriptor, not a path.
        EXPECT_EQ(DocumentTitle(file.handle()), entry.title);
        EXPECT_EQ(ArchiveTitle(entry.title), entry.ascii);
        // Read at offsets of its own: the document's file offset stays.
        EXPECT_EQ(::lseek(file.handle(), 0, SEEK_CUR), entry.document.size());
    }
}

TEST(PdfKindTable, GhostscriptsLinesThatGiveUpPdfAAreFound)
{
    // The wrapped annotation warning is not a loss of PDF/A and must not be reported. The three
    // other lines each mean the output is not PDF/A.
    const QByteArray transcript =
        "GPL Ghostscript 10.00.0 (2022-09-21)\n"
        "Annotation set to non-printing,\n"
        " not permitted in PDF/A, annotation will not be present in output file\n"
        "GPL Ghostscript 10.00.0: Transparency not permitted in PDF/A-1, reverting to normal PDF "
        "output\n"
        "\tColorConversionStrategy not set, falling back to ProcessColorModel, output may not be "
        "valid PDF/A.\n"
        "PDF/A processing aborted: the sRGB profile cannot be read.\n";
    // Lines keep Ghostscript's version prefix here but lose the leading tab.
    EXPECT_EQ(PdfaLostLines(transcript),
              (QStringList{"GPL Ghostscript 10.00.0: Transparency not permitted in PDF/A-1, "
                           "reverting to normal PDF output",
                           "ColorConversionStrategy not set, falling back to ProcessColorModel, "
                           "output may not be valid PDF/A.",
                           "PDF/A processing aborted: the sRGB profile cannot be read."}));
    // Ordinary progress output yields no lines.
    EXPECT_TRUE(PdfaLostLines("Loading NimbusSans-Regular font ... done.\n").isEmpty());
}

TEST_F(PdfKinds, ArchiveIsPdfA2bWithItsOutputIntentTitleAndEveryFontEmbedded)
{
    ASSERT_FALSE(profileOfRealGhostscript().isEmpty()) << "Ghostscript's srgb.icc is needed";
    const QString output = doc(QStringLiteral("report.pdf"));
    ASSERT_EQ(convert(TestFiles::fixture(QStringLiteral("kinds/report.ps")), output,
                      PdfKind::Archive),
              ConversionJob::Outcome::Converted);
    // Exactly one dialog: the success, with no "Hinweis" line.
    ASSERT_EQ(m_dialogs.shown.size(), 1);
    EXPECT_EQ(m_dialogs.shown.first().explanation,
              kSuccessHead + output + QStringLiteral("\nPDF-Art: Archiv (PDF/A-2b)"));

    const QString plain = plainPdf(output);
    ASSERT_FALSE(plain.isEmpty());
    // Either quote style is accepted, since XMP attributes may be written with ' or ".
    EXPECT_TRUE(plain.contains(QRegularExpression(QStringLiteral("pdfaid:part=['\"]2['\"]"))));
    EXPECT_TRUE(
        plain.contains(QRegularExpression(QStringLiteral("pdfaid:conformance=['\"]B['\"]"))));
    // The title appears in ASCII form in the XMP metadata as well as in the document information
    // that pdfinfo reads.
    EXPECT_TRUE(plain.contains(QStringLiteral("Jahresbericht [Entwurf] Gruesse</rdf:li>")));
    EXPECT_EQ(pdfInfo(output, QStringLiteral("Title")),
              QStringLiteral("Jahresbericht [Entwurf] Gruesse"));
    // PDF/A forbids encryption.
    EXPECT_EQ(pdfInfo(output, QStringLiteral("Encrypted")), QStringLiteral("no"));

    // The output intent, and the ICC profile embedded in it.
    EXPECT_TRUE(plain.contains(QStringLiteral("/S /GTS_PDFA1")));
    // The output intent refers to its profile by object number, and the number is captured to
    // extract that stream.
    const QRegularExpressionMatch intent =
        QRegularExpression(QStringLiteral("/DestOutputProfile (\\d+) 0 R")).match(plain);
    ASSERT_TRUE(intent.hasMatch());
    // Object numbers as in the text above, which qpdf renumbered.
    const QString qdf = doc(QStringLiteral("report.qdf"));
    // toLatin1 restores the exact bytes that plainPdf decoded, so qpdf can read the file back.
    writeBytes(qdf, plain.toLatin1());
    // --filtered-stream-data prints the stream decoded, so it can be compared byte for byte with
    // the profile file.
    const QByteArray profile = runTool(QStringLiteral("qpdf"),
                                       {QStringLiteral("--show-object=") + intent.captured(1),
                                        QStringLiteral("--filtered-stream-data"), qdf});
    EXPECT_EQ(profile.mid(36, 4), QByteArray("acsp")); // an ICC profile's signature
    // The embedded profile must be exactly the installation's srgb.icc.
    EXPECT_EQ(profile, readBytes(profileOfRealGhostscript()));

    const QStringList embedded = embeddedColumn(output);
    // The three fonts of report.ps are all embedded. Compare the Print test, where Standard embeds
    // none of them.
    EXPECT_EQ(embedded, QStringList(3, QStringLiteral("yes")));

    const QByteArray check = runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), output});
    EXPECT_TRUE(check.contains("No syntax or stream encoding errors found")) << check.constData();
}

TEST_F(PdfKinds, PrintEmbedsTheStandardFontsThatStandardLeavesOut)
{
    const QString input = TestFiles::fixture(QStringLiteral("kinds/report.ps"));
    const QString standard = doc(QStringLiteral("standard.pdf"));
    const QString print = doc(QStringLiteral("print.pdf"));
    ASSERT_EQ(convert(input, standard, PdfKind::Standard), ConversionJob::Outcome::Converted);
    ASSERT_EQ(convert(input, print, PdfKind::Print), ConversionJob::Outcome::Converted);
    // "no " keeps the trailing space of the three-character column.
    EXPECT_EQ(embeddedColumn(standard), QStringList(3, QStringLiteral("no ")));
    EXPECT_EQ(embeddedColumn(print), QStringList(3, QStringLiteral("yes")));
    // One dialog per conversion, in the order the conversions ran.
    ASSERT_EQ(m_dialogs.shown.size(), 2);
    // Standard adds no "PDF-Art" line to the success.
    EXPECT_EQ(m_dialogs.shown.at(0).explanation, kSuccessHead + standard);
    EXPECT_EQ(m_dialogs.shown.at(1).explanation, kSuccessHead + print + "\nPDF-Art: Druck");
}

TEST_F(PdfKinds, SmallFileIsAtMostHalfTheSizeOfStandard)
{
    const QString input = doc(QStringLiteral("photo.ps"));
    // Generated here, not taken from a fixture, so the image's size and grain are known.
    writeBytes(input, documentWithLargeImage());
    const QString standard = doc(QStringLiteral("standard.pdf"));
    const QString small = doc(QStringLiteral("small.pdf"));
    ASSERT_EQ(convert(input, standard, PdfKind::Standard), ConversionJob::Outcome::Converted);
    ASSERT_EQ(convert(input, small, PdfKind::SmallFile), ConversionJob::Outcome::Converted);
    const qint64 standardSize = QFileInfo(standard).size();
    const qint64 smallSize = QFileInfo(small).size();
    // A standard PDF above 20 KiB ensures the image dominates the size, so halving it reflects the
    // kind's settings.
    EXPECT_GT(standardSize, 20 * 1024);
    EXPECT_LE(smallSize * 2, standardSize) << smallSize << " of " << standardSize;
    EXPECT_EQ(TestFiles::pdfPageCount(small), 1);
    // The second dialog belongs to the second conversion, the small one.
    EXPECT_EQ(m_dialogs.shown.at(1).explanation, kSuccessHead + small + "\nPDF-Art: Kleine Datei");
}

TEST_F(PdfKinds, GrayscaleLeavesNoColourOnThePage)
{
    const QString input = TestFiles::fixture(QStringLiteral("kinds/report.ps"));
    const QString standard = doc(QStringLiteral("standard.pdf"));
    const QString gray = doc(QStringLiteral("gray.pdf"));
    ASSERT_EQ(convert(input, standard, PdfKind::Standard), ConversionJob::Outcome::Converted);
    ASSERT_EQ(convert(input, gray, PdfKind::Grayscale), ConversionJob::Outcome::Converted);
    // The standard output must have colour, or the grayscale check below would prove nothing.
    EXPECT_TRUE(pageHasColour(standard));
    EXPECT_FALSE(pageHasColour(gray));
    // Beyond the rendering, no object may name an RGB, CMYK or ICC colour space at all.
    EXPECT_FALSE(plainPdf(gray).contains(
        QRegularExpression(QStringLiteral("/DeviceRGB|/DeviceCMYK|/ICCBased"))));
    EXPECT_EQ(m_dialogs.shown.at(1).explanation, kSuccessHead + gray + "\nPDF-Art: Graustufen");
}

// A font the document names and nobody has: the retry binds Ghostscript's
// substitute, which an archive embeds like every other font.
TEST_F(PdfKinds, ArchiveRetriesWithSubstitutesAndNamesThem)
{
    ASSERT_FALSE(profileOfRealGhostscript().isEmpty()) << "Ghostscript's srgb.icc is needed";
    const QString input = doc(QStringLiteral("fonts.ps"));
    writeBytes(input, "%!PS\n/Pagora-Nowhere-Sans findfont 14 scalefont setfont\n"
                      "72 720 moveto (Ersatz) show showpage\n");
    const QString output = doc(QStringLiteral("fonts.pdf"));
    // The options combine substitution of missing fonts with the archive kind, so the retry must
    // still produce PDF/A.
    ConversionOptions options;
    options.missingFonts = ConversionJob::MissingFonts::Substitute;
    options.pdfKind = PdfKind::Archive;
    ConversionQueue queue(TestFiles::realGhostscript(), options);
    queue.add(input);
    // The spy is attached before start, so a finished signal sent early cannot be missed.
    QSignalSpy finished(&queue, &ConversionQueue::finished);
    queue.start();
    // Waits up to two minutes for the whole queue, including the retry.
    ASSERT_TRUE(finished.wait(120000));
    // Index 0 is the only file added to the queue.
    const QueuedFile &file = queue.file(0);
    EXPECT_EQ(file.outcome, ConversionJob::Outcome::Converted) << file.failureText.toStdString();
    EXPECT_EQ(file.substitutedFonts, QByteArrayList{"Pagora-Nowhere-Sans"});
    // The document names one font, so one row, and the substitute in it is embedded.
    EXPECT_EQ(embeddedColumn(output), QStringList{QStringLiteral("yes")});
    EXPECT_TRUE(plainPdf(output).contains(QStringLiteral("/S /GTS_PDFA1")));
}

namespace {

struct LostCase {
    // Becomes the suffix of the generated test name.
    const char *name;
    bool withProfile; // the stand-in has an installation with srgb.icc
    // May hold %1, replaced by the path of the script run as gs.
    const char *explanationPart;
};

// Reuses the PdfKinds fixture, so TMPDIR, m_docs and m_dialogs work as in the other tests.
class ArchiveThatIsNoArchive : public PdfKinds, public testing::WithParamInterface<LostCase> {};

} // namespace

// Ghostscript gives up on PDF/A and writes an ordinary PDF (a stand-in says
// so as the real one does), or it has no profile to give: the conversion
// fails, no PDF is put in place and the older one stays.
TEST_P(ArchiveThatIsNoArchive, FailsAndKeepsTheOlderPdf)
{
    ASSERT_FALSE(profileOfRealGhostscript().isEmpty()) << "Ghostscript's srgb.icc is needed";
    // <prefix>/bin/gs beside <prefix>/share/ghostscript/<version>/iccprofiles.
    QTemporaryDir prefix;
    // The script is placed at bin/gs so the installation around it is searched for the profile.
    ASSERT_TRUE(QDir().mkpath(prefix.filePath(QStringLiteral("bin"))));
    // Only the "FallsBackToOrdinaryPdf" case links the real srgb.icc into the expected iccprofiles
    // directory.
    if (GetParam().withProfile) {
        const QString profiles =
            prefix.filePath(QStringLiteral("share/ghostscript/10.0/iccprofiles"));
        ASSERT_TRUE(QDir().mkpath(profiles));
        ASSERT_TRUE(
            QFile::link(profileOfRealGhostscript(), profiles + QStringLiteral("/srgb.icc")));
    }
    // The script echoes Ghostscript's "reverting to normal PDF output" line. For each argument of
    // the form -sOutputFile=..., it strips the prefix with ${a#...} and writes a minimal PDF to
    // that path. So a file is produced, and the job must still refuse to put it in place.
    const QString gs = prefix.filePath(QStringLiteral("bin/gs"));
    TestFiles::writeScript(
        gs, "echo 'GPL Ghostscript 10.00.0: Transparency not permitted in PDF/A-2, reverting to "
            "normal PDF output'\n"
            "for a; do case \"$a\" in -sOutputFile=*) "
            "printf '%%PDF-1.4\\nxref\\nstartxref\\n9\\n%%%%EOF\\n' > \"${a#-sOutputFile=}\";; "
            "esac; done\n");

    const QString input = doc(QStringLiteral("x.ps"));
    const QString output = doc(QStringLiteral("x.pdf"));
    writeBytes(input, readBytes(TestFiles::fixture(QStringLiteral("hello.ps"))));
    // Existing content at the output path, which the failed conversion must leave byte for byte.
    writeBytes(output, "%PDF older, precious");

    EXPECT_EQ(convert(input, output, PdfKind::Archive, gs), ConversionJob::Outcome::Failed);
    ASSERT_EQ(m_dialogs.shown.size(), 1);
    const MessageDialog &dialog = m_dialogs.shown.first();
    // The failure heading is the same in both cases. Only the explanation tells them apart.
    EXPECT_EQ(dialog.message, QStringLiteral("Fehler bei der Konvertierung!"));
    // Without a profile Ghostscript never runs: no heading of its output.
    EXPECT_EQ(dialog.explanation.startsWith(QStringLiteral("Ausgabe:\n")), GetParam().withProfile)
        << dialog.explanation.toStdString();
    // The expected text names the gs path the test created.
    const QString part =
        QString::fromUtf8(GetParam().explanationPart).replace(QLatin1String("%1"), gs);
    EXPECT_TRUE(dialog.explanation.contains(part)) << dialog.explanation.toStdString();
    EXPECT_EQ(readBytes(output), QByteArray("%PDF older, precious"));
    // Only the two files the test wrote remain: no partial or temporary PDF is left beside them.
    EXPECT_EQ(QDir(m_docs.path()).entryList(QDir::Files), (QStringList{"x.pdf", "x.ps"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArchiveThatIsNoArchive,
    testing::Values(
        LostCase{"FallsBackToOrdinaryPdf", true,
                 "Ghostscript konnte kein gültiges PDF/A erstellen; es wurde keine PDF-Datei "
                 "abgelegt:\n  • GPL Ghostscript 10.00.0: Transparency not permitted in PDF/A-2, "
                 "reverting to normal PDF output"},
        LostCase{"HasNoProfile", false,
                 "Für PDF/A fehlt das sRGB-Farbprofil von Ghostscript (iccprofiles/srgb.icc) "
                 "in der Installation von %1."}),
    [](const testing::TestParamInfo<LostCase> &info) { return info.param.name; });

// A short LaTeX paper as dvips writes it (hyperref: a title, two links to
// sections, a URL and two bookmarks; TikZ: a half-transparent red square
// over a blue one). Every kind keeps all of it; the archive stays PDF/A-2b
// with its output intent, every font embedded and a clean qpdf check.
TEST_F(PdfKinds, EveryKindKeepsLinksBookmarksTitleAndTransparency)
{
    ASSERT_FALSE(profileOfRealGhostscript().isEmpty()) << "Ghostscript's srgb.icc is needed";
    // The same document goes through every kind, each into its own file named by the kind's key.
    for (const PdfKind kind : AllPdfKinds()) {
        SCOPED_TRACE(PdfKindKey(kind).toStdString());
        const QString output = doc(PdfKindKey(kind) + QStringLiteral(".pdf"));
        // Cleared per kind, so the dialog check below sees only this conversion's success.
        m_dialogs.shown.clear();
        ASSERT_EQ(convert(documentFixture("latex-hyperref-tikz.ps"), output, kind),
                  ConversionJob::Outcome::Converted);
        const QString plain = plainPdf(output);
        // Two links to sections plus one URL.
        EXPECT_EQ(plain.count(QStringLiteral("/Subtype /Link")), 3);
        // qpdf's JSON for the outlines holds each bookmark's title.
        const QString outlines = QString::fromUtf8(runTool(
            QStringLiteral("qpdf"), {QStringLiteral("--json"), QStringLiteral("--json-key=outlines"),
                                     output}));
        EXPECT_TRUE(outlines.contains(QStringLiteral("\"title\": \"Introduction\""))) << outlines.toStdString();
        EXPECT_TRUE(outlines.contains(QStringLiteral("\"title\": \"Method\"")));
        EXPECT_EQ(pdfInfo(output, QStringLiteral("Title")),
                  QStringLiteral("A Short Paper on Conversions"));
        EXPECT_EQ(pdfInfo(output, QStringLiteral("Author")), QStringLiteral("A. Author"));
        // /ca 0.5 is the fill opacity of the red square. It must survive every kind, the archive
        // included.
        EXPECT_TRUE(plain.contains(QStringLiteral("/ca 0.5"))) << "the square's transparency";
        // Grayscale cannot show purple, so only its transparency entry above is checked.
        if (kind != PdfKind::Grayscale) {
            EXPECT_TRUE(pageShowsRedOverBlue(output));
        }
        // Nothing was lost: the success as it always is.
        ASSERT_EQ(m_dialogs.shown.size(), 1);
        EXPECT_FALSE(m_dialogs.shown.first().explanation.contains(QStringLiteral("Hinweis")))
            << m_dialogs.shown.first().explanation.toStdString();
        // The rest applies only to the archive.
        if (kind != PdfKind::Archive)
            continue;
        EXPECT_TRUE(plain.contains(QRegularExpression(QStringLiteral("pdfaid:part=['\"]2['\"]"))));
        EXPECT_TRUE(plain.contains(QStringLiteral("/S /GTS_PDFA1")));
        EXPECT_TRUE(plain.contains(QStringLiteral(">A Short Paper on Conversions</rdf:li>")));
        // Three fonts, all embedded, as in the report fixture.
        EXPECT_EQ(embeddedColumn(output), QStringList(3, QStringLiteral("yes")));
        const QByteArray check = runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), output});
        EXPECT_TRUE(check.contains("No syntax or stream encoding errors found")) << check.constData();
    }
}

// In an archive the document's own information wins over its %%Title
// comment, put into ASCII as PDF/A's metadata takes it (hyperref writes it
// in UTF-16, which Ghostscript would otherwise discard).
TEST_F(PdfKinds, TheDocumentsOwnInformationWinsInAnArchive)
{
    ASSERT_FALSE(profileOfRealGhostscript().isEmpty()) << "Ghostscript's srgb.icc is needed";
    const QString output = doc(QStringLiteral("information.pdf"));
    ASSERT_EQ(convert(documentFixture("utf16-information.ps"), output, PdfKind::Archive),
              ConversionJob::Outcome::Converted);
    // The ASCII form of the title from the document's information, not from its %%Title comment.
    EXPECT_EQ(pdfInfo(output, QStringLiteral("Title")), QStringLiteral("Groesse [und] Mass"));
    EXPECT_EQ(pdfInfo(output, QStringLiteral("Author")), QStringLiteral("Dan"));
    EXPECT_TRUE(plainPdf(output).contains(QStringLiteral(">Groesse [und] Mass</rdf:li>")));
}

// What a PDF lacks of its document is told below the success, a line each;
// nothing lacking, nothing told.
TEST_F(PdfKinds, WhatAPdfLacksOfItsDocumentIsToldBelowTheSuccess)
{
    ASSERT_FALSE(profileOfRealGhostscript().isEmpty()) << "Ghostscript's srgb.icc is needed";
    // Each case pairs a fixture and kind with the exact text expected after the output path: empty
    // when nothing is lacking.
    const struct {
        const char *fixture;
        PdfKind kind;
        QString told;
    } cases[] = {
        {"latex-bitmap-fonts.ps", PdfKind::Standard,
         QStringLiteral("\nHinweis: Der Text ist in Bitmap-Schriften gesetzt (unscharf, nicht "
                        "durchsuchbar).")},
        {"hidden-link.ps", PdfKind::Archive,
         QStringLiteral("\nPDF-Art: Archiv (PDF/A-2b)\nHinweis: Ghostscript hat etwas weggelassen: "
                        "Annotation set to non-printing, not permitted in PDF/A, annotation will "
                        "not be present in output file")},
        {"groff-bookmarks.ps", PdfKind::Standard, QString()},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.fixture);
        m_dialogs.shown.clear();
        // The same output path serves every case, so each conversion replaces the previous PDF.
        const QString output = doc(QStringLiteral("told.pdf"));
        ASSERT_EQ(convert(documentFixture(test.fixture), output, test.kind),
                  ConversionJob::Outcome::Converted);
        ASSERT_EQ(m_dialogs.shown.size(), 1);
        // A lacking part does not turn the success into a failure: the heading stays "Erfolg!".
        EXPECT_EQ(m_dialogs.shown.first().message, QStringLiteral("Erfolg!"));
        EXPECT_EQ(m_dialogs.shown.first().explanation, kSuccessHead + output + test.told);
    }
}

TEST(PdfNotes, GhostscriptsLinesThatLeaveSomethingOutAreFoundWholeAndOnce)
{
    // The annotation warning comes twice, each time wrapped onto a continuation line that starts
    // with a space.
    const QByteArray transcript =
        "GPL Ghostscript 10.00.0: Annotation set to non-printing,\n"
        " not permitted in PDF/A, annotation will not be present in output file\n"
        "Loading font Helvetica\n"
        "GPL Ghostscript 10.00.0: Annotation set to non-printing,\n"
        " not permitted in PDF/A, annotation will not be present in output file\n"
        "GPL Ghostscript 10.00.0: Text string detected in DOCINFO cannot be represented in XMP "
        "for PDF/A1, discarding DOCINFO\n";
    // Continuation lines are joined to their first line, the version prefix is removed, and a
    // repeated warning is reported once. The progress line is dropped.
    EXPECT_EQ(LeftOutLines(transcript),
              (QStringList{"Annotation set to non-printing, not permitted in PDF/A, annotation "
                           "will not be present in output file",
                           "Text string detected in DOCINFO cannot be represented in XMP for "
                           "PDF/A1, discarding DOCINFO"}));
    // A transcript with nothing left out yields an empty list.
    EXPECT_EQ(LeftOutLines("Loading font Helvetica\nPage 1\n"), QStringList());
}
