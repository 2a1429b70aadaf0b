#pragma once

#include "platform/text/ProgramText.h"

// The reasons a watched folder writes into its logs, in the program's
// language (the command line speaks English).
namespace WatchTexts {

inline constexpr ProgramText kIsLink = PAGORA_TEXT(
    "WatchTexts", "Es handelt sich um einen symbolischen Link; er wird nicht geöffnet.");
inline constexpr ProgramText kIsFolder =
    PAGORA_TEXT("WatchTexts", "Es handelt sich um einen Ordner; er wird nicht geöffnet.");
inline constexpr ProgramText kIsNoFile = PAGORA_TEXT(
    "WatchTexts",
    "Es handelt sich um keine gewöhnliche Datei (etwa eine Pipe oder ein Gerät); sie wird "
    "nicht geöffnet.");
inline constexpr ProgramText kFontsMissing = PAGORA_TEXT("WatchTexts", "Fehlende Fonts: %1");
// %1: the folder, %2: the system's reason.
inline constexpr ProgramText kCannotOpenFolder =
    PAGORA_TEXT("WatchTexts", "Der Ordner %1 kann nicht angelegt oder geöffnet werden: %2");

inline constexpr ProgramText kOthersFolder = PAGORA_TEXT(
    "WatchTexts",
    "Der Ordner gehört einem anderen Benutzer; in einem Ordner, in dem jeder Einträge anlegen "
    "darf, wird er nicht benutzt.");
inline constexpr ProgramText kNameTooLong = PAGORA_TEXT(
    "WatchTexts", "Der Name ist zu lang für die PDF-Datei oder das Protokoll daneben.");
// %1: the system's reason.
inline constexpr ProgramText kCannotClaim =
    PAGORA_TEXT("WatchTexts", "Die Datei kann nicht aus In genommen werden: %1");
// %1: the system's reason.
inline constexpr ProgramText kCannotPlacePdf =
    PAGORA_TEXT("WatchTexts", "Die PDF-Datei kann nicht nach Out gelegt werden: %1");
// %1: the PDF's name in Errors.
inline constexpr ProgramText kStandInPdf = PAGORA_TEXT(
    "WatchTexts", "Die PDF-Datei mit Ghostscripts Ersatzfonts liegt daneben: %1");

// %1: the watched folder.
inline constexpr ProgramText kNotReachable =
    PAGORA_TEXT("WatchTexts", "%1: nicht erreichbar, Pagora wartet darauf");
inline constexpr ProgramText kWatchedAgain =
    PAGORA_TEXT("WatchTexts", "%1: wird wieder überwacht");

} // namespace WatchTexts
