#pragma once

#include "platform/text/ProgramText.h"

// The reasons a watched folder writes into its logs, in the user's language
// whether the window watches it or Pagora --watch does.
namespace WatchTexts {

// An entry of In set aside unopened; %1: what it is instead of a file
// (PlatformTexts::kIsLink, kIsFolder, kIsNoRegularFile).
inline constexpr ProgramText kNotOpened =
    PAGORA_TEXT("WatchTexts", "Der Eintrag wird nicht geöffnet: %1");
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

} // namespace WatchTexts
