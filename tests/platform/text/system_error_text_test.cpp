// The system's reasons reach the user in the program's language: under the C
// locale the C library speaks English while the window speaks German.
#include "platform/text/ProgramFailure.h"
#include "platform/text/SystemErrorText.h"
#include "platform/text/Translations.h"

#include <QCoreApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>

namespace
{

// Pairs an errno value with the exact German and English texts that SystemErrorText is expected to
// return for it.
struct Reason {
    int error;
    const char *german;
    const char *english;
};

// Each entry is checked in both languages, so adding an errno here requires a matching
// translation. The English column also labels the trace when an entry fails.
const Reason kReasons[] = {
    {EACCES, "Keine Berechtigung", "Permission denied"},
    {EPERM, "Der Vorgang ist nicht erlaubt", "Operation not permitted"},
    {ENOENT, "Datei oder Ordner nicht gefunden", "No such file or folder"},
    {ENOSPC, "Auf dem Datenträger ist kein Platz mehr frei", "No space left on the disk"},
    {EDQUOT, "Das Speicherkontingent ist ausgeschöpft", "Disk quota exceeded"},
    {EROFS, "Der Datenträger ist schreibgeschützt", "The disk is read-only"},
    {EEXIST, "Die Datei existiert bereits", "The file already exists"},
    {EISDIR, "Es ist ein Ordner", "It is a folder"},
    {ENOTDIR, "Es ist kein Ordner", "It is not a folder"},
    {ELOOP, "Ein symbolischer Link, dem nicht gefolgt wird, oder zu viele Links",
     "A symbolic link that is not followed, or too many links"},
    {ENAMETOOLONG, "Der Name ist zu lang", "The name is too long"},
    {EMFILE, "Zu viele Dateien sind geöffnet", "Too many open files"},
    {EXDEV, "Über Dateisystemgrenzen hinweg nicht möglich", "Not possible across file systems"},
    {EBUSY, "Das Gerät oder die Ressource ist belegt", "Device or resource busy"},
    {EIO, "Fehler beim Lesen oder Schreiben des Datenträgers", "Input/output error on the disk"},
};

// The C library's messages in the C locale, as on a system that names no
// language; the program's language is set apart from it.
class SystemErrorTextTest : public testing::Test
{
protected:
    // Saves the current LC_MESSAGES setting for TearDown, then forces the C locale so strerror
    // gives the same English text on every host.
    void SetUp() override
    {
        const char *messages = std::setlocale(LC_MESSAGES, nullptr);
        // setlocale may return null, which is stored as an empty string so that TearDown always
        // has a string to pass back.
        m_savedMessages = messages != nullptr ? messages : "";
        std::setlocale(LC_MESSAGES, "C");
    }
    void TearDown() override
    {
        // Runs before the language reset so each test leaves the C library's locale as it found
        // it.
        std::setlocale(LC_MESSAGES, m_savedMessages.c_str());
        // Leaves the program speaking German, so the next test does not inherit whichever language
        // the last step chose.
        speak(QLocale::German);
    }
    static void speak(QLocale::Language language)
    {
        // Dereferences the application instance, so a QCoreApplication must exist before any test
        // runs.
        InstallTranslations(*QCoreApplication::instance(), QLocale(language));
    }

    std::string m_savedMessages;
};

} // namespace

TEST_F(SystemErrorTextTest, CommonReasonsAreToldInTheProgramsLanguage)
{
    for (const Reason &reason : kReasons) {
        SCOPED_TRACE(reason.english);
        // The language is set again before each call so every expectation depends only on the
        // translations just installed, not on the previous iteration.
        speak(QLocale::German);
        EXPECT_EQ(SystemErrorText(reason.error), QString::fromUtf8(reason.german));
        speak(QLocale::English);
        EXPECT_EQ(SystemErrorText(reason.error), QString::fromUtf8(reason.english));
    }
}

// The rest are told in a sentence of the program's language with their number
// and the C library's (here English) text: never the English alone where the
// program speaks German.
TEST_F(SystemErrorTextTest, OtherReasonsAreToldWithTheirNumber)
{
    // None of these values is in kReasons, so they take the numbered fallback. For ESTALE in
    // German, the expected text is "Systemfehler", then the number, then the strerror text in
    // parentheses.
    for (const int error : {ESTALE, E2BIG, ETXTBSY}) {
        // The expected text is built at run time because errno numbers and C library wording
        // differ between platforms. Under the C locale set in SetUp, that wording is English.
        const QString system = QString::fromLocal8Bit(std::strerror(error));
        SCOPED_TRACE(system.toStdString());
        speak(QLocale::German);
        EXPECT_EQ(SystemErrorText(error),
                  QStringLiteral("Systemfehler %1 (%2)").arg(error).arg(system));
        speak(QLocale::English);
        EXPECT_EQ(SystemErrorText(error),
                  QStringLiteral("System error %1 (%2)").arg(error).arg(system));
    }
}

// An exception's own text is written for programmers; the user reads ours.
TEST_F(SystemErrorTextTest, FailuresAreNeverToldInTheExceptionsOwnWords)
{
    // Pairs each exception with the text FailureText should give in each language, whatever the
    // exception's own what() says.
    const struct {
        const char *name;
        std::exception_ptr failure;
        const char *german;
        const char *english;
    } cases[] = {
        {"no memory", std::make_exception_ptr(std::bad_alloc()), "Nicht genug Arbeitsspeicher",
         "Not enough memory"},
        {"a file system error",
         std::make_exception_ptr(std::filesystem::filesystem_error(
             "filesystem error: cannot open", std::filesystem::path("/x"),
             std::error_code(EACCES, std::generic_category()))),
         "Keine Berechtigung", "Permission denied"},
        {"a system error",
         std::make_exception_ptr(std::system_error(ENOSPC, std::system_category(), "write")),
         "Auf dem Datenträger ist kein Platz mehr frei", "No space left on the disk"},
        {"anything else", std::make_exception_ptr(std::logic_error("vector::_M_range_check")),
         "Ein unerwarteter interner Fehler ist aufgetreten.",
         "An unexpected internal error occurred."},
        {"one of ours", std::make_exception_ptr(ProgramFailure(QStringLiteral("Ü: Grund"))),
         "Ü: Grund", "Ü: Grund"},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        try {
            // Rethrows and catches as std::exception so FailureText receives only a base
            // reference, as a real catch site would.
            std::rethrow_exception(each.failure);
        } catch (const std::exception &failure) {
            speak(QLocale::German);
            // The filesystem_error carrying EACCES must read like SystemErrorText(EACCES).
            // ProgramFailure's own text passes through unchanged in both languages.
            EXPECT_EQ(FailureText(failure), QString::fromUtf8(each.german));
            speak(QLocale::English);
            EXPECT_EQ(FailureText(failure), QString::fromUtf8(each.english));
        }
    }
}
