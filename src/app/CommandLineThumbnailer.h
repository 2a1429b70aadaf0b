#pragma once

#include "app/CommandLine.h"

#include <QString>

// Pagora --thumbnail INPUT OUTPUT SIZE, as a file manager runs it: the first
// page drawn confined, the PNG at OUTPUT and exit status 0; or no file at
// OUTPUT, one line on standard error and exit status 1. SIGTERM, SIGINT or
// SIGHUP stop Ghostscript and leave nothing behind (exit status 128 and the
// signal's number). Runs the event loop of the application object that
// exists.
int RunThumbnail(const CommandLine &command, const QString &ghostscriptPath);
