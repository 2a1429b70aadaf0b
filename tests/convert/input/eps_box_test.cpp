// The box a figure's thumbnail is cropped to, read from the open figure.

#include "convert/input/EpsBoundingBox.h"

#include "TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace
{

// A binary preview header (as DOS EPS has it) in front of postscript: its
// PostScript section starts after 30 bytes and a made-up preview.
QByteArray withPreviewHeader(const QByteArray &postscript)
{
    // Encodes a 32-bit value as four bytes, least significant first: 94 becomes 0x5e, 0, 0, 0.
    auto word = [](quint32 value) {
        QByteArray bytes(4, '\0');
        for (int i = 0; i < 4; ++i)
            bytes[i] = char((value >> (8 * i)) & 0xff);
        return bytes;
    };
    // The preview's bytes are never read as an image; only its length of 64 enters the offsets.
    const QByteArray preview(64, '\x7f');
    // Four marker bytes and six words make 28 bytes, and the two 0xff bytes bring the header to
    // 30. The first word puts the PostScript at 30 + 64 = 94 and the second gives its length. The
    // last pair points at the preview, at offset 30 with length 64.
    QByteArray file = "\xC5\xD0\xD3\xC6" + word(30 + 64) + word(quint32(postscript.size())) +
                      word(0) + word(0) + word(30) + word(64) + QByteArray(2, '\xff');
    return file + preview + postscript;
}

// Rows cover a plain box, a HiRes box taken over the integer one with CRLF line ends, a box
// deferred to the trailer and a box behind a binary preview. In four more rows no box may come
// back: a box only in the body, zero width (llx and urx both 10), words instead of numbers, and an
// atend never filled in.
TEST(EpsBox, TheBoxTheFigureIsCroppedTo)
{
    // 4000 lines of 30 bytes each put 120000 bytes between the header and the trailer, so the box
    // is found only far past the file's start.
    const QByteArray filler = QByteArray("% a line of the figure's body\n").repeated(4000);
    // Each row pairs a figure's bytes with the box expected from them; nullopt means no box may be
    // reported.
    const struct {
        const char *name;
        QByteArray figure;
        std::optional<std::array<double, 4>> box;
    } cases[] = {
        {"plain", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 100 50 300 150\n%%EndComments\n",
         std::array{100.0, 50.0, 300.0, 150.0}},
        {"the finer box first",
         "%!PS-Adobe-3.0 EPSF-3.0\r\n%%BoundingBox: 0 0 101 51\r\n"
         "%%HiResBoundingBox: 0.5 0.25 100.5 50.75\r\n%%EndComments\r\n",
         std::array{0.5, 0.25, 100.5, 50.75}},
        {"at the end",
         "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: (atend)\n%%EndComments\n" + filler +
             "%%Trailer\n%%BoundingBox: 10 20 30 40\n%%EOF\n",
         std::array{10.0, 20.0, 30.0, 40.0}},
        {"behind a preview",
         withPreviewHeader("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: -20 -10 20 10\n"),
         std::array{-20.0, -10.0, 20.0, 10.0}},
        // Past the header comments a box is the body's, not the figure's.
        {"in the body only", "%!PS-Adobe-3.0 EPSF-3.0\n0 0 moveto\n%%BoundingBox: 0 0 9 9\n",
         std::nullopt},
        {"without width", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 10 10 10 90\n", std::nullopt},
        {"not numbers", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: a b c d\n", std::nullopt},
        {"at the end, never given",
         "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: (atend)\n%%EndComments\n%%EOF\n", std::nullopt},
    };
    // One temporary folder serves all rows, and each row overwrites the same figure.eps.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const QString path = folder.filePath(QStringLiteral("figure.eps"));
        TestFiles::writeBytes(path, row.figure);
        // The reader is handed a raw descriptor opened for reading only, positioned at the first
        // byte.
        const int figure = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(figure, 0);
        const std::optional<EpsBox> box = ReadEpsBoundingBox(figure);
        // The reader must leave the descriptor's offset at 0, where it was opened, so the next
        // reader of the figure starts at its first byte.
        EXPECT_EQ(::lseek(figure, 0, SEEK_CUR), 0);
        ::close(figure);
        // Presence is compared first so *row.box is dereferenced only when a box is expected.
        ASSERT_EQ(box.has_value(), row.box.has_value());
        if (box) {
            EXPECT_EQ((std::array{box->llx, box->lly, box->urx, box->ury}), *row.box);
        }
    }
}

} // namespace
