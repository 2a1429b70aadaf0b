#include "InstalledTestFonts.h"
#include "TestFiles.h"

#include "convert/fonts/FontFile.h"
#include "platform/files/FileDescriptor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

using TestFiles::writeBytes;

namespace
{

struct SignatureCase {
    const char *what;
    QByteArray start;
    bool font;
};

void PrintTo(const SignatureCase &test, std::ostream *os)
{
    *os << test.what;
}

class FontSignatureTest : public ::testing::TestWithParam<SignatureCase>
{
};

// Read where the file starts, wherever its offset stands, which stays.
TEST_P(FontSignatureTest, TellsAFontFileByItsStart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file"));
    writeBytes(path, GetParam().start + QByteArray(64, 'x'));
    const FileDescriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(file.isValid());
    ASSERT_EQ(::lseek(file.get(), 3, SEEK_SET), 3);
    EXPECT_EQ(HasFontSignature(file.get()), GetParam().font);
    EXPECT_EQ(::lseek(file.get(), 0, SEEK_CUR), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FontSignatureTest,
    ::testing::Values(
        SignatureCase{"TrueType", QByteArray("\x00\x01\x00\x00\x00\x10", 6), true},
        SignatureCase{"TrueType of Apple's", "true\x00\x10", true},
        SignatureCase{"OpenType with CFF outlines", "OTTO\x00\x0b", true},
        SignatureCase{"a collection", "ttcf\x00\x01", true},
        SignatureCase{"Type 1 as text", "%!PS-AdobeFont-1.0: Evil 001.000\n", true},
        SignatureCase{"Type 1 as text, the other header", "%!FontType1-1.1: Evil\n", true},
        SignatureCase{"Type 1 as PFB", QByteArray("\x80\x01\x10\x17\x00\x00", 6), true},
        SignatureCase{"a private key", "-----BEGIN OPENSSH PRIVATE KEY-----\n", false},
        SignatureCase{"a PostScript document", "%!PS-Adobe-3.0\n", false},
        SignatureCase{"TrueType's signature cut short", QByteArray("\x00\x01\x00\x01", 4), false},
        SignatureCase{"a web font", "wOFF\x00\x01\x00\x00", false}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

TEST(FontSignatureEmptyTest, AnEmptyFileIsNoFont)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.ttf"));
    writeBytes(path, {});
    const FileDescriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    EXPECT_FALSE(HasFontSignature(file.get()));
}

// The font opener: the trusted walk, then the signature.
TEST(OpenFontFileTest, HandsOverOnlyAFontReachedTheTrustedWay)
{
    InstalledTestFonts fonts;
    ASSERT_TRUE(fonts.isValid()) << fonts.error().toStdString();
    QTemporaryDir dir;
    const QString base = QDir(dir.path()).canonicalPath();
    const QString font = base + QStringLiteral("/real.ttf");
    writeBytes(font, fonts.extraFont());
    const QString key = base + QStringLiteral("/id_ed25519");
    writeBytes(key, "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAA\n");
    ASSERT_TRUE(QFile::link(font, base + QStringLiteral("/font.ttf")));
    ASSERT_TRUE(QFile::link(key, base + QStringLiteral("/key.ttf")));

    QString found;
    EXPECT_TRUE(OpenFontFile(base + QStringLiteral("/font.ttf"), &found).isValid());
    EXPECT_EQ(found, font);
    EXPECT_FALSE(OpenFontFile(base + QStringLiteral("/key.ttf"), &found).isValid());

    if (::geteuid() != 0)
        return;
    // The same font behind a link of another user's.
    const passwd *nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    ASSERT_EQ(::lchown(QFile::encodeName(base + QStringLiteral("/font.ttf")).constData(),
                       nobody->pw_uid, gid_t(-1)),
              0);
    EXPECT_FALSE(OpenFontFile(base + QStringLiteral("/font.ttf"), &found).isValid());
}

} // namespace
