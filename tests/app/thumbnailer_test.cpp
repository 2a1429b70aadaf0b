// Pagora --thumbnail, run as a file manager runs it: the command of the
// thumbnailer entry as it is installed, with the input, the output and the
// size put in, on real PostScript and real Ghostscript.

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The entry's Exec line with the program where this build has it.
QStringList entryCommand()
{
    const QString entry = QString::fromUtf8(
        TestFiles::readBytes(QStringLiteral(PAGORA_THUMBNAILER_ENTRY)));
    const QString bindir = QFileInfo(QStringLiteral(PAGORA_EXECUTABLE)).path();
    for (const QString &line : entry.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Exec=")))
            return line.mid(5).replace(QLatin1String("@bindir@"), bindir).split(QLatin1Char(' '));
    }
    return {};
}

// A page of size width by height points: its upper half black, its lower
// half white, so that a picture shows which way up and which page it is.
QByteArray upperHalfBlack(double width, double height)
{
    return QStringLiteral("0 %1 %2 %3 rectfill\n")
        .arg(height / 2)
        .arg(width)
        .arg(height / 2)
        .toLatin1();
}

// A document of pages on A4 that sets its size itself: the first page's
// upper half black, every other page's lower half; the last page never ends.
QByteArray longDocument(int pages, bool comments)
{
    QByteArray text = comments ? "%!PS-Adobe-3.0\n%%Pages: " + QByteArray::number(pages) +
                                     "\n%%DocumentMedia: A4 595 842 0 () ()\n%%EndComments\n"
                               : "%!PS\n";
    text += "<< /PageSize [595 842] >> setpagedevice\n";
    for (int page = 1; page <= pages; ++page) {
        if (comments)
            text += "%%Page: " + QByteArray::number(page) + " " + QByteArray::number(page) + "\n";
        if (page == 1)
            text += upperHalfBlack(595, 842);
        else if (page < pages)
            text += "0 0 595 421 rectfill /Times-Roman 24 selectfont 72 600 moveto (Page " +
                    QByteArray::number(page) + ") show\n";
        else
            text += "{ } loop\n";
        text += "showpage\n";
    }
    return text + (comments ? "%%EOF\n" : "");
}

struct Drawn {
    int exitStatus = -1;
    QByteArray err;
};

class Thumbnailer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(TestFiles::realGhostscript().isEmpty());
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(m_temporary.isValid());
        ASSERT_FALSE(entryCommand().isEmpty());
    }

    QString path(const QString &name) const { return m_folder.filePath(name); }

    // The entry's command with %i (or %u), %o and %s put in, as a file
    // manager runs it, with what it may add after them.
    Drawn draw(const QString &input, const QString &output, int size, bool asAddress = false,
               const QStringList &extra = {}) const
    {
        QStringList command = entryCommand();
        for (QString &word : command) {
            if (word == QLatin1String("%i"))
                word = asAddress ? QUrl::fromLocalFile(input).toString(QUrl::FullyEncoded) : input;
            else if (word == QLatin1String("%o"))
                word = output;
            else if (word == QLatin1String("%s"))
                word = QString::number(size);
        }
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("TMPDIR"), m_temporary.path());
        process.setProcessEnvironment(environment);
        const QString program = command.takeFirst();
        process.start(program, command + extra);
        Drawn drawn;
        if (!process.waitForFinished(120000))
            return drawn;
        drawn.exitStatus = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        drawn.err = process.readAllStandardError();
        return drawn;
    }

    // What a run left in its temporary folder: nothing, not even the folder
    // its workspace was made in, which was not there before.
    QStringList leftInTemporary() const
    {
        return QDir(m_temporary.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }

    QTemporaryDir m_folder;
    QTemporaryDir m_temporary;
};

bool isDark(const QImage &image, double x, double y)
{
    return qGray(image.pixel(int(x * (image.width() - 1)), int(y * (image.height() - 1)))) < 64;
}

// Each picture of the first page, at the size asked for and the page's own
// shape: the figure cropped to its box wherever that lies, a document that
// sets its size with or without comments, landscape, a page too large to
// halftone at the size of a thumbnail.
TEST_F(Thumbnailer, DrawsTheFirstPageAtItsOwnShapeAndTheSizeAskedFor)
{
    const struct {
        const char *name;
        QByteArray document;
        int size;
        bool asAddress;
        QSize expected;
        // Points given as fractions of the picture's width and height.
        QList<QPointF> dark;
        QList<QPointF> light;
        bool smoothed = false; // edges in shades of grey
    } cases[] = {
        // Its box away from the origin, filled to the edge: every corner dark
        // once cropped, white on a whole page.
        {"figure.eps",
         "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 100 50 300 150\n"
         "100 50 200 100 rectfill\n",
         256, false, QSize(256, 128), {{0.02, 0.04}, {0.98, 0.96}, {0.5, 0.5}}, {}},
        {"with comments.ps", longDocument(300, true), 256, false, QSize(181, 256),
         {{0.5, 0.1}}, {{0.5, 0.9}}},
        {"without comments.ps", longDocument(300, false), 256, false, QSize(181, 256),
         {{0.5, 0.1}}, {{0.5, 0.9}}},
        {"landscape.ps",
         "%!PS\n<< /PageSize [842 595] >> setpagedevice\n" + upperHalfBlack(842, 595) +
             "showpage\n",
         256, false, QSize(256, 181), {{0.5, 0.1}}, {{0.5, 0.9}}},
        {"large.ps", longDocument(3, true), 512, true, QSize(362, 512), {{0.5, 0.1}},
         {{0.5, 0.9}}},
        // A thin slanted line and text: smoothed, not black and white only.
        {"smoothed.ps",
         "%!PS\n<< /PageSize [200 100] >> setpagedevice\n0.5 setlinewidth 10 10 moveto 190 90 "
         "lineto stroke /Times-Roman 20 selectfont 20 60 moveto (Ag) show showpage\n",
         128, false, QSize(128, 64), {}, {{0.9, 0.9}}, true},
        {"200 inches.ps",
         "%!PS\n<< /PageSize [14400 14400] >> setpagedevice\n" + upperHalfBlack(14400, 14400) +
             "showpage\n",
         256, false, QSize(256, 256), {{0.5, 0.1}}, {{0.5, 0.9}}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const QString input = path(QString::fromUtf8(row.name));
        const QString output = path(QStringLiteral("picture.png"));
        QFile::remove(output);
        TestFiles::writeBytes(input, row.document);
        const Drawn drawn = draw(input, output, row.size, row.asAddress);
        EXPECT_EQ(drawn.exitStatus, 0) << drawn.err.toStdString();
        const QImage picture(output);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), row.expected);
        for (const QPointF &point : row.dark)
            EXPECT_TRUE(isDark(picture, point.x(), point.y())) << point.x() << " " << point.y();
        for (const QPointF &point : row.light)
            EXPECT_FALSE(isDark(picture, point.x(), point.y())) << point.x() << " " << point.y();
        if (row.smoothed) {
            int greys = 0;
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    const int grey = qGray(picture.pixel(x, y));
                    greys += grey > 48 && grey < 208 ? 1 : 0;
                }
            }
            EXPECT_GT(greys, 20);
        }
        EXPECT_EQ(leftInTemporary(), QStringList());
    }
}

// No picture: one line on standard error naming the file, exit status 1,
// nothing at the output and nothing left behind.
TEST_F(Thumbnailer, WhatGivesNoPictureSaysWhyOnOneLineAndLeavesNothing)
{
    QDir(m_folder.path()).mkdir(QStringLiteral("folder.ps"));
    const struct {
        const char *name;
        QByteArray document; // none: the file is not made
        QStringList extra;
        const char *why;
    } cases[] = {
        {"garbage.ps", QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0\0", 12), {}, "is no PostScript"},
        {"empty.ps", QByteArray(""), {}, "is empty"},
        {"broken.ps", "%!PS\n/Helvetica 12 selectfont 72 72 moveto (a) nosuchoperator\n", {},
         "Ghostscript could not draw the first page: Error: /undefined in nosuchoperator"},
        {"endless.ps", "%!PS\n{ } loop\n", {"--timeout", "1"},
         "the first page was not drawn within 1 s"},
        {"folder.ps", QByteArray(), {}, "is a folder"},
        {"missing.ps", QByteArray(), {}, "cannot be opened: "},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const QString input = path(QString::fromUtf8(row.name));
        const QString output = path(QStringLiteral("picture.png"));
        if (!row.document.isNull())
            TestFiles::writeBytes(input, row.document);
        const Drawn drawn = draw(input, output, 128, false, row.extra);
        EXPECT_EQ(drawn.exitStatus, 1);
        EXPECT_TRUE(drawn.err.startsWith(("Pagora: " + input + ": " + row.why).toUtf8()))
            << drawn.err.toStdString();
        EXPECT_EQ(drawn.err.count('\n'), 1) << drawn.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(output));
        EXPECT_EQ(leftInTemporary(), QStringList());
    }
}

// A file the user running the file manager may not read, tried as another
// user than its owner.
TEST_F(Thumbnailer, AFileItsUserCannotReadGivesNoPicture)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run as another user";
    const QString input = path(QStringLiteral("private.ps"));
    TestFiles::writeBytes(input, "%!PS\n0 0 72 72 rectfill showpage\n");
    ASSERT_EQ(::chmod(input.toLocal8Bit().constData(), 0600), 0);
    const QString shared = path(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chmod(shared.toLocal8Bit().constData(), 0777), 0);
    ASSERT_EQ(::chmod(m_folder.path().toLocal8Bit().constData(), 0755), 0);
    // A copy of the program that nobody can start: a build under a home of
    // mode 0700 (root's, say) is out of that user's reach.
    const QString program = path(QStringLiteral("Pagora"));
    ASSERT_TRUE(QFile::copy(entryCommand().first(), program));
    ASSERT_EQ(::chmod(program.toLocal8Bit().constData(), 0755), 0);
    // The program's own status and its standard error, as nobody.
    ASSERT_TRUE(TestFiles::runAsNobody(
        QStringLiteral("TMPDIR=\"$4\" \"$1\" --thumbnail \"$2\" \"$4/picture.png\" 64 2>\"$4/err\";"
                       " echo $? >\"$4/status\""),
        {program, input, QString(), shared}));
    EXPECT_EQ(TestFiles::readBytes(shared + QStringLiteral("/status")), "1\n");
    const QByteArray err = TestFiles::readBytes(shared + QStringLiteral("/err"));
    EXPECT_TRUE(err.startsWith(("Pagora: " + input + ": cannot be opened: ").toUtf8())) << err.toStdString();
    EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(shared + QStringLiteral("/picture.png")));
}

// A file manager that gives up on a picture stops the thumbnailer: its
// Ghostscript goes with it and nothing is left.
TEST_F(Thumbnailer, ASignalStopsGhostscriptAndLeavesNothing)
{
    const QString input = path(QStringLiteral("endless.ps"));
    const QString output = path(QStringLiteral("picture.png"));
    TestFiles::writeBytes(input, "%!PS\n{ } loop\n");
    QStringList command = entryCommand();
    for (QString &word : command)
        word = word == QLatin1String("%i")   ? input
               : word == QLatin1String("%o") ? output
               : word == QLatin1String("%s") ? QStringLiteral("128")
                                             : word;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), m_temporary.path());
    process.setProcessEnvironment(environment);
    const QString program = command.takeFirst();
    process.start(program, command);
    ASSERT_TRUE(process.waitForStarted());
    // Ghostscript is running once its workspace holds the setup it reads.
    auto workspaceMade = [this] {
        QDir temporary(m_temporary.path());
        for (const QString &own : temporary.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (!QDir(temporary.filePath(own)).isEmpty(QDir::Dirs | QDir::NoDotAndDotDot))
                return true;
        }
        return false;
    };
    while (!workspaceMade() && process.state() == QProcess::Running)
        process.waitForFinished(20);
    ASSERT_EQ(process.state(), QProcess::Running) << process.readAllStandardError().toStdString();
    ::kill(pid_t(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 128 + SIGTERM);
    EXPECT_FALSE(QFileInfo::exists(output));
    EXPECT_EQ(leftInTemporary(), QStringList());
}

} // namespace
