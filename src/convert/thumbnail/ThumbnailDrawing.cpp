#include "convert/thumbnail/ThumbnailDrawing.h"

#include "convert/job/GhostscriptArguments.h"

namespace
{

QByteArray number(double value)
{
    return QByteArray::number(value, 'f', 4);
}

} // namespace

QByteArray ThumbnailSetup(int size, const std::optional<EpsBox> &figure)
{
    // The page's first size: the figure's box, or the device's own.
    const QByteArray firstSize =
        figure ? "[" + number(figure->urx - figure->llx) + " " + number(figure->ury - figure->lly) +
                     "]"
               : QByteArray("currentpagedevice /PageSize get");
    const QByteArray firstPage =
        figure ? "{ pop " + number(-figure->llx) + " " + number(-figure->lly) + " translate }"
               : QByteArray("{ pop }");
    return "%!PS\n"
           "% Read before the document: its first page drawn with the longest side\n"
           "% " + QByteArray::number(size) + " pixels, and nothing after it.\n"
           "true setglobal\n"
           "/PagoraThumbnail 1 dict def\n"
           "PagoraThumbnail /drawn false put\n"
           "false setglobal\n"
           // dict -> a copy of it with the resolution for its page size.
           // Ghostscript sets no screen below about 2 dpi: there it draws
           // at a multiple and scales the picture down.
           "/PagoraThumbnailFit {\n"
           "  dup /PageSize get aload pop 2 copy lt { exch } if pop\n"
           "  " + QByteArray::number(size) + " 72 mul exch div\n"
           "  dup 3 lt { 3 1 index div ceiling cvi dup 16 gt { pop 16 } if } { 1 } ifelse\n"
           "  2 index /DownScaleFactor 2 index put\n"
           "  mul dup 2 array astore\n"
           "  1 index exch /HWResolution exch put\n"
           "} bind def\n"
           // count reason theirs -> whether the page goes out; once one
           // has, the next page's start ends the run.
           "/PagoraThumbnailEndPage { exec dup { PagoraThumbnail /drawn true put } if } bind def\n"
           "/PagoraThumbnailBeginPage {\n"
           "  PagoraThumbnail /drawn get { pop pop //quit } { exec } ifelse\n"
           "} bind def\n"
           // Wraps what the document asks for: its procedures run inside ours.
           "/setpagedevice {\n"
           "  dup length 4 add dict copy\n"
           "  dup /PageSize known { PagoraThumbnailFit } if\n"
           "  dup /EndPage known {\n"
           "    dup /EndPage get [ exch /PagoraThumbnailEndPage load /exec load ] cvx\n"
           "    1 index exch /EndPage exch put\n"
           "  } if\n"
           "  dup /BeginPage known {\n"
           "    dup /BeginPage get [ exch /PagoraThumbnailBeginPage load /exec load ] cvx\n"
           "    1 index exch /BeginPage exch put\n"
           "  } if\n"
           "  //setpagedevice\n"
           "} bind def\n"
           "<< /PageSize " + firstSize + " /EndPage { exch pop 2 ne } /BeginPage " + firstPage +
           " >> setpagedevice\n";
}

QStringList ThumbnailArguments(const QString &setupName, const QString &inputName,
                               const QString &outputName)
{
    return {
        QStringLiteral("-q"),
        QStringLiteral("-dBATCH"),
        QStringLiteral("-dNOPAUSE"),
        QStringLiteral("-dSAFER"),
        // Transparency is drawn as a conversion keeps it.
        QStringLiteral("-dALLOWPSTRANSPARENCY"),
        QStringLiteral("-sDEVICE=png16m"),
        // Text and lines anti-aliased, as a picture on screen should be.
        QStringLiteral("-dTextAlphaBits=4"),
        QStringLiteral("-dGraphicsAlphaBits=4"),
        QStringLiteral("-sFONTPATH=") + GhostscriptFontPath(),
        QStringLiteral("-sOutputFile=./") + outputName,
        QStringLiteral("./") + setupName,
        QStringLiteral("./") + inputName,
    };
}

std::optional<std::pair<quint32, quint32>> PngSize(const QByteArray &head)
{
    if (head.size() < 24 || !head.startsWith("\x89PNG\r\n\x1A\n") || head.mid(12, 4) != "IHDR")
        return std::nullopt;
    auto word = [&head](int at) {
        const auto *bytes = reinterpret_cast<const unsigned char *>(head.constData() + at);
        return quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 |
               quint32(bytes[3]);
    };
    const quint32 width = word(16);
    const quint32 height = word(20);
    if (width == 0 || height == 0)
        return std::nullopt;
    return std::pair{width, height};
}
