#pragma once

#include "convert/input/EpsBoundingBox.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The PostScript read before the document: each page size the document sets
// is drawn at the resolution that gives its longest side size pixels (below
// the resolution Ghostscript can set its screens at, at a multiple of it,
// scaled down by Ghostscript), and the interpreter quits as the page after
// the first one begins, so that the rest of a document costs nothing. A
// figure's page is its box, the box's corner at the page's origin.
QByteArray ThumbnailSetup(int size, const std::optional<EpsBox> &figure);

// Ghostscript's arguments for drawing the first page of inputName (named in
// the workspace) into outputName, after setupName.
QStringList ThumbnailArguments(const QString &setupName, const QString &inputName,
                               const QString &outputName);

// The width and height a PNG file's header gives; empty for bytes that are no
// PNG.
std::optional<std::pair<quint32, quint32>> PngSize(const QByteArray &head);
