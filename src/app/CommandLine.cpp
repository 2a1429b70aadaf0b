/*
 * Turns the program's arguments into a CommandLine record before any application object exists,
 * and decides whether the run opens the window, converts, watches folders, draws a thumbnail,
 * prints help or version, or reports a usage error. ParseCommandLine builds an Options set and a
 * parser through setUp, reads files, flags and the PDF kind, checks for a display, then hands over
 * to actionOf. actionOf tests options in a fixed order and leaves thumbnail and watch runs to
 * thumbnailAction and watchAction, which check their own combinations and ranges. CommandLineHelp
 * runs the same setUp so the help text lists exactly what the parser accepts. The remaining
 * functions make text fit for a terminal and turn names given to the window into absolute paths.
 */
#include "app/CommandLine.h"

#include "app/CommandLineTexts.h"
#include "platform/files/FileNameEncoding.h"
#include "platform/files/FolderItem.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <cstdio>

using namespace CommandLineTexts;

namespace
{

// The options the parser knows, built once per parse or help text; window must begin with
// "platform", because HasDisplay reads window.first() as the -platform option.
struct Options {
    QCommandLineOption convert{QStringLiteral("convert"), kConvertOption};
    QCommandLineOption substituteFonts{QStringLiteral("substitute-fonts"), kSubstituteFontsOption};
    QCommandLineOption outputDir{QStringLiteral("output-dir"), kOutputDirOption, kOutputDirValue};
    QCommandLineOption quiet{QStringLiteral("quiet"), kQuietOption};
    QCommandLineOption pdf{QStringLiteral("pdf"), kPdfOption, kPdfValue};
    QCommandLineOption watch{QStringLiteral("watch"), kWatchOption, kWatchValue};
    QCommandLineOption jobs{QStringLiteral("jobs"), kJobsOption, kJobsValue};
    QCommandLineOption settle{QStringLiteral("settle"), kSettleOption, kSecondsValue};
    QCommandLineOption poll{QStringLiteral("poll"), kPollOption, kSecondsValue};
    QCommandLineOption thumbnail{QStringLiteral("thumbnail"), kThumbnailOption};
    QCommandLineOption timeout{QStringLiteral("timeout"), kTimeoutOption, kSecondsValue};
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, kHelpOption};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")}, kVersionOption};
    QList<QCommandLineOption> window = windowOptions();

    // The options the window's application object takes out of the arguments
    // itself, known by name so that any other is an error before there is a
    // display to need; hidden from the help.
    static QList<QCommandLineOption> windowOptions()
    {
        QList<QCommandLineOption> options;
        // These take a value name so the parser consumes the following argument: "-platform
        // offscreen" sets platform to "offscreen" rather than adding a file named offscreen.
        for (const char *name : {"platform",
                                 "platformpluginpath",
                                 "platformtheme",
                                 "plugin",
                                 "qwindowgeometry",
                                 "qwindowicon",
                                 "qwindowtitle",
                                 "session",
                                 "style",
                                 "stylesheet",
                                 "geometry",
                                 "display",
                                 "title",
                                 "name",
                                 "visual",
                                 "ncols",
                                 "fn",
                                 "font",
                                 "bg",
                                 "background",
                                 "fg",
                                 "foreground",
                                 "btn",
                                 "button",
                                 "im",
                                 "inputstyle",
                                 "qmljsdebugger"})
            options << QCommandLineOption(QString::fromLatin1(name), QString(),
                                          QStringLiteral("value"));
        // Flags with no value.
        for (const char *name : {"reverse", "widgetcount", "nograb", "dograb", "sync", "cmap"})
            options << QCommandLineOption(QString::fromLatin1(name), QString());
        // Hidden from help, but still accepted, so they never make the parse fail as unknown
        // options.
        for (QCommandLineOption &option : options)
            option.setFlags(QCommandLineOption::HiddenFromHelp);
        return options;
    }
};

// Whether the window has a display to open on. Some platforms draw without
// one (offscreen, to the framebuffer, over VNC); macOS always has one.
bool HasDisplay(const QCommandLineParser &parser, const Options &options)
{
#ifdef Q_OS_MACOS
    Q_UNUSED(parser);
    Q_UNUSED(options);
    return true;
#else
    // Either display variable, set and non-empty, is enough.
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    QString platforms = qEnvironmentVariable("QT_QPA_PLATFORM");
    // A -platform given on the command line takes precedence over QT_QPA_PLATFORM.
    if (parser.isSet(options.window.first()))
        platforms = parser.value(options.window.first());
    // Entries are separated by ';' and each may carry ':' arguments:
    // "xcb;offscreen:fontengine=freetype" yields "xcb", then "offscreen", which returns true.
    for (const QString &platform : platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = platform.section(QLatin1Char(':'), 0, 0).trimmed();
        for (const char *displayless :
             {"offscreen", "minimal", "minimalegl", "vnc", "eglfs", "linuxfb"})
            if (name == QLatin1String(displayless))
                return true;
    }
    // No display and no platform that draws without one.
    return false;
#endif
}

// One parser for reading and for the help text, so that the two agree.
void setUp(QCommandLineParser &parser, const Options &options)
{
    // "-platform" or "-reverse" (the window's application object takes them)
    // must not read as -p -l -a … or as -v.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(kDescription);
    // The help text lists options in the order they are added here.
    parser.addOptions({options.convert, options.substituteFonts, options.outputDir, options.pdf,
                       options.quiet, options.watch, options.jobs, options.settle,
                       options.poll, options.thumbnail, options.timeout, options.help,
                       options.version});
    // Added so a window option parses instead of failing as unknown.
    parser.addOptions(options.window);
    parser.addPositionalArgument(QStringLiteral("files"), kFilesArgument, kFilesSyntax);
}

// A run that watches folders: what it must not be given with them.
CommandLine::Action watchAction(const QCommandLineParser &parser, const Options &options,
                                CommandLine &command)
{
    // Each repeated --watch adds one folder, in the order given.
    command.watchFolders = parser.values(options.watch);
    if (parser.isSet(options.jobs)) {
        bool number = false;
        command.jobs = parser.value(options.jobs).toInt(&number);
        // Accepted range is 1 to 64; "0" or "abc" records the raw value in the error.
        if (!number || command.jobs < 1 || command.jobs > 64)
            command.error = kBadJobs.arg(parser.value(options.jobs));
    }
    // Pairs each seconds option with its field. Once an error is recorded, the rest are skipped,
    // so only the first bad value is reported.
    for (const auto &[option, into] :
         {std::pair{&options.settle, &command.settleMs}, {&options.poll, &command.pollMs}}) {
        if (!parser.isSet(*option) || !command.error.isEmpty())
            continue;
        bool number = false;
        const double seconds = parser.value(*option).toDouble(&number);
        // Written as a negation so that a NaN, which fails both comparisons, is rejected as well.
        if (!number || !(seconds >= 0.1 && seconds <= 3600))
            command.error = kBadSeconds.arg(QStringLiteral("--") + option->names().constFirst(),
                                            parser.value(*option));
        else
            *into = int(seconds * 1000);
    }
    // Checked last, so a conflicting combination is the error reported even when a value above was
    // also bad.
    if (parser.isSet(options.convert))
        command.error = kWatchWithConvert;
    else if (!command.files.isEmpty())
        command.error = kWatchTakesNoFiles;
    else if (parser.isSet(options.outputDir) || command.quiet)
        command.error = kWatchOutputDir;
    return command.error.isEmpty() ? CommandLine::Action::Watch : CommandLine::Action::UsageError;
}

// A local path for what a file manager names: a path, or a file:// address
// (its %u); empty for an address of another kind.
QString localPath(const QString &name)
{
    // Anything not starting with "file:", including an empty name, is returned as it stands.
    if (!name.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return name;
    const QUrl url(name);
    // A file: address that QUrl does not take as local gives an empty path.
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

// A run that draws a thumbnail: INPUT OUTPUT SIZE, and --timeout alone beside.
CommandLine::Action thumbnailAction(const QCommandLineParser &parser, const Options &options,
                                    CommandLine &command)
{
    // Any converter or watch option makes the run a usage error; --timeout is the only option
    // allowed beside --thumbnail.
    for (const QCommandLineOption *other :
         {&options.convert, &options.watch, &options.substituteFonts, &options.outputDir,
          &options.quiet, &options.pdf, &options.jobs, &options.settle, &options.poll}) {
        if (parser.isSet(*other)) {
            command.error = kThumbnailAlone;
            return CommandLine::Action::UsageError;
        }
    }
    // Exactly three arguments, as in "in.ps out.png 256".
    if (command.files.size() != 3) {
        command.error = kThumbnailArguments;
        return CommandLine::Action::UsageError;
    }
    bool number = false;
    command.thumbnailSize = command.files.at(2).toInt(&number);
    // SIZE must be a whole number from 1 to 4096.
    if (!number || command.thumbnailSize < 1 || command.thumbnailSize > 4096) {
        command.error = kBadThumbnailSize.arg(command.files.at(2));
        return CommandLine::Action::UsageError;
    }
    if (parser.isSet(options.timeout)) {
        const double seconds = parser.value(options.timeout).toDouble(&number);
        if (!number || !(seconds >= 0.1 && seconds <= 3600)) {
            command.error = kBadSeconds.arg(QStringLiteral("--timeout"),
                                            parser.value(options.timeout));
            return CommandLine::Action::UsageError;
        }
        command.timeoutMs = int(seconds * 1000);
    }
    // SIZE is dropped, leaving INPUT and OUTPUT in files.
    command.files.removeLast();
    for (QString &file : command.files) {
        // An address of another kind (sftp://, smb://) names no file here.
        static const QRegularExpression address(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
        const QString path = address.match(file).hasMatch() &&
                                     !file.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)
                                 ? QString()
                                 : localPath(file);
        if (path.isEmpty()) {
            command.error = kNotLocalFile.arg(file);
            return CommandLine::Action::UsageError;
        }
        // Replaced in place, so files holds local paths from here on.
        file = path;
    }
    return CommandLine::Action::Thumbnail;
}

CommandLine::Action actionOf(const QCommandLineParser &parser, const Options &options,
                             CommandLine &command)
{
    using Action = CommandLine::Action;
    // Help and version come before any recorded error, so they win over an invalid --pdf value.
    if (parser.isSet(options.help))
        return Action::Help;
    if (parser.isSet(options.version))
        return Action::Version;
    const bool convert = parser.isSet(options.convert);
    if (!command.error.isEmpty())
        return Action::UsageError;
    // Tested before the --timeout check, because --timeout is valid only with --thumbnail.
    if (parser.isSet(options.thumbnail))
        return thumbnailAction(parser, options, command);
    if (parser.isSet(options.timeout)) {
        command.error = kTimeoutNeedsThumbnail;
        return Action::UsageError;
    }
    if (parser.isSet(options.watch))
        return watchAction(parser, options, command);
    if (parser.isSet(options.jobs) || parser.isSet(options.settle) || parser.isSet(options.poll)) {
        // --jobs alone gets its own message. If --settle or --poll is present, the general one is
        // used.
        command.error = parser.isSet(options.jobs) && !parser.isSet(options.settle) &&
                                !parser.isSet(options.poll)
                            ? kJobsNeedWatch
                            : kWatchOptionsNeedWatch;
        return Action::UsageError;
    }
    // Without any converter option the run is the window, and the files go to it.
    if (!convert && !command.substituteFonts && !command.quiet &&
        !parser.isSet(options.outputDir) && !parser.isSet(options.pdf))
        return Action::Window;
    // Of the options given without --convert, those that need it alone are
    // named first; --pdf and --substitute-fonts go with --watch as well.
    if (!convert && (parser.isSet(options.outputDir) || command.quiet))
        command.error = kOptionsNeedConvert;
    else if (!convert)
        command.error = parser.isSet(options.pdf) ? kPdfNeedsConvert : kSubstituteFontsNeedsConvert;
    else if (command.files.isEmpty())
        command.error = kNoFiles;
    else if (parser.isSet(options.outputDir) && !FolderItem(command.outputFolder).isFolder())
        command.error = kOutputDirNotAFolder.arg(command.outputFolder);
    return command.error.isEmpty() ? Action::Convert : Action::UsageError;
}

} // namespace

// Includes argv[0], which the parser expects as the program's name.
QStringList ArgumentsOf(int argc, char **argv)
{
    QStringList arguments;
    // Mostly file names: decoded so that a name that is no UTF-8 still names
    // its file.
    for (int i = 0; i < argc; ++i)
        arguments << DecodeFileName(QByteArray(argv[i]));
    return arguments;
}

CommandLine ParseCommandLine(const QStringList &arguments)
{
    const Options options;
    QCommandLineParser parser;
    setUp(parser, options);
    // parse rather than process, so nothing is printed and the program does not exit here; a
    // failure is only recorded.
    const bool parsed = parser.parse(arguments);

    CommandLine command;
    // Read even after a failed parse, so actionOf can still see them.
    command.files = parser.positionalArguments();
    command.substituteFonts = parser.isSet(options.substituteFonts);
    command.quiet = parser.isSet(options.quiet);
    command.outputFolder = parser.value(options.outputDir);
    if (!parsed) {
        command.error = parser.errorText();
    } else if (parser.isSet(options.pdf)) {
        const QString key = parser.value(options.pdf);
        // The key is matched in lower case, so case does not matter; the error quotes it as typed.
        const std::optional<PdfKind> kind = PdfKindFromKey(key.toLower());
        if (kind)
            command.pdfKind = *kind;
        else
            command.error = kUnknownPdfKind.arg(key);
    }
    // Computed for every action.
    command.hasDisplay = HasDisplay(parser, options);
    command.action = actionOf(parser, options, command);
    return command;
}

QString CommandLineHelp()
{
    // Same Options and setUp as ParseCommandLine, so help and parsing agree.
    const Options options;
    QCommandLineParser parser;
    setUp(parser, options);
    return parser.helpText();
}

QString OnOneLine(QString text)
{
    for (QChar &c : text) {
        // C0 (0x00–0x1F, tab and newline included), DEL and C1 (0x80–0x9F) become '?': "a\nb"
        // gives "a?b".
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() <= 0x9f))
            c = QLatin1Char('?');
    }
    return text;
}

QByteArray ForTerminal(QString text)
{
    // A lone surrogate stands for a byte of a name that is no UTF-8 (see
    // DecodeFileName): it shows as '?', as a control character does, rather
    // than as whatever the encoder makes of half a character.
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
            ++at;
        else if (c.isSurrogate())
            text[at] = QLatin1Char('?');
    }
    // Encoded for the terminal's locale.
    return text.toLocal8Bit();
}

int ReportUsageError(const QString &error)
{
    // The error is flattened to one line first, then made fit for the terminal along with the head
    // and hint.
    const QByteArray text =
        ForTerminal(kUsageErrorHead + OnOneLine(error) + QLatin1Char('\n') + kUsageHint +
                    QLatin1Char('\n'));
    // Written as raw bytes, so a '%' in a file name is never read as a format, then flushed at
    // once.
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
    return 2;
}

QStringList WindowStartFiles(const QStringList &names)
{
    QStringList paths;
    for (const QString &name : names) {
        // A file: address becomes its local path. An address QUrl does not take as local falls
        // through and is treated as a relative name.
        if (name.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
            const QString path = localPath(name);
            if (!path.isEmpty()) {
                paths << QFileInfo(path).absoluteFilePath();
                continue;
            }
        }
        // Relative names become absolute against the current directory.
        paths << QFileInfo(name).absoluteFilePath();
    }
    return paths;
}
