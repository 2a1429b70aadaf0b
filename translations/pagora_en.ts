<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>ConversionTexts</name>
    <message>
        <source>Keine PostScript-Datei</source>
        <translation>Not a PostScript file</translation>
    </message>
    <message>
        <source>Die Datei ist keine PostScript-Datei (.ps oder .eps).</source>
        <translation>The file is not a PostScript file (.ps or .eps).</translation>
    </message>
    <message>
        <source>Ghostscript nicht gefunden</source>
        <translation>Ghostscript not found</translation>
    </message>
    <message>
        <source>Bitte installieren mit:</source>
        <translation>Please install it with:</translation>
    </message>
    <message>
        <source>Erfolg!</source>
        <translation>Success!</translation>
    </message>
    <message>
        <source>Die PDF-Datei wurde erstellt:</source>
        <translation>The PDF file was created:</translation>
    </message>
    <message>
        <source>Fehler bei der Konvertierung!</source>
        <translation>Conversion failed!</translation>
    </message>
    <message>
        <source>Ausgabe:</source>
        <translation>Output:</translation>
    </message>
    <message>
        <source>Ghostscript wurde nach 30 Sekunden abgebrochen.</source>
        <translation>Ghostscript was stopped after 30 seconds.</translation>
    </message>
    <message>
        <source>[… %1 Bytes der Ausgabe ausgelassen …]</source>
        <translation>[… %1 bytes of output omitted …]</translation>
    </message>
    <message>
        <source>Ghostscript wurde von außen beendet oder ist abgestürzt.</source>
        <translation>Ghostscript was terminated from outside or crashed.</translation>
    </message>
    <message>
        <source>Die PDF-Datei wurde nicht vollständig geschrieben (ist der Datenträger voll?).</source>
        <translation>The PDF file was not written completely (is the disk full?).</translation>
    </message>
    <message>
        <source>Die PDF-Datei kann nicht am Zielort abgelegt werden: %1: %2</source>
        <translation>The PDF file cannot be moved into place: %1: %2</translation>
    </message>
    <message>
        <source>Fehlende Schriftarten</source>
        <translation>Missing fonts</translation>
    </message>
    <message>
        <source>Folgende Fonts wurden nicht gefunden:</source>
        <translation>The following fonts were not found:</translation>
    </message>
    <message>
        <source>Vorgeschlagener Ersatz für &apos;%1&apos;:</source>
        <translation>Suggested substitute for &apos;%1&apos;:</translation>
    </message>
    <message>
        <source>Soll die Konvertierung mit dem Ersatzfont wiederholt werden?</source>
        <translation>Convert again with the substitute font?</translation>
    </message>
    <message>
        <source>Ja, Ersatzfont verwenden</source>
        <translation>Yes, Use the Substitute Font</translation>
    </message>
    <message>
        <source>Nein, abbrechen</source>
        <translation>No, Cancel</translation>
    </message>
    <message>
        <source>Ersetzte Fonts: %1</source>
        <translation>Substituted fonts: %1</translation>
    </message>
    <message>
        <source>Die Eingabedatei kann nicht vorbereitet werden: %1</source>
        <translation>The input file cannot be prepared: %1</translation>
    </message>
    <message>
        <source>Die Eingabedatei kann nicht geöffnet werden: %1: %2</source>
        <translation>The input file cannot be opened: %1: %2</translation>
    </message>
    <message>
        <source>Die Vorbereitung der Eingabedatei wurde nach 30 Sekunden abgebrochen.</source>
        <translation>Preparing the input file was stopped after 30 seconds.</translation>
    </message>
    <message>
        <source>Ghostscript wurde abgebrochen: Die Konvertierung belegte mehr als 4 GiB auf dem Datenträger.</source>
        <translation>Ghostscript was stopped: the conversion took up more than 4 GiB on the disk.</translation>
    </message>
    <message>
        <source>Auch nach %1 Durchgängen mit Ersatzfonts fehlen noch Fonts: %2</source>
        <translation>Fonts are still missing after %1 rounds with substitute fonts: %2</translation>
    </message>
    <message>
        <source>Die Datei für die Fontersetzung kann nicht geschrieben werden: %1</source>
        <translation>The font substitution file cannot be written: %1</translation>
    </message>
    <message>
        <source>Der Arbeitsordner für die Konvertierung kann nicht angelegt werden: %1</source>
        <translation>The conversion&apos;s working folder cannot be created: %1</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Archiv (PDF/A-2b)</source>
        <translation>Archive (PDF/A-2b)</translation>
    </message>
    <message>
        <source>Druck</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Kleine Datei</source>
        <translation>Small File</translation>
    </message>
    <message>
        <source>Graustufen</source>
        <translation>Grayscale</translation>
    </message>
    <message>
        <source>PDF-Art: %1</source>
        <translation>PDF type: %1</translation>
    </message>
    <message>
        <source>Für PDF/A fehlt das sRGB-Farbprofil von Ghostscript (iccprofiles/srgb.icc) in der Installation von %1.</source>
        <translation>PDF/A needs Ghostscript&apos;s sRGB color profile (iccprofiles/srgb.icc), which the installation of %1 lacks.</translation>
    </message>
    <message>
        <source>Die PDF/A-Einstellungen können nicht geschrieben werden: %1</source>
        <translation>The PDF/A settings cannot be written: %1</translation>
    </message>
    <message>
        <source>Ghostscript kann nicht in seiner Sandbox gestartet werden: %1</source>
        <translation>Ghostscript cannot be started in its sandbox: %1</translation>
    </message>
    <message>
        <source>Für %1 lässt sich kein Sandbox-Profil schreiben.</source>
        <translation>No sandbox profile can be written for %1.</translation>
    </message>
    <message numerus="yes">
        <source>In diesen Dateien fehlen Fonts:</source>
        <translation>
            <numerusform>This file uses fonts that are not installed:</numerusform>
            <numerusform>These files use fonts that are not installed:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Sollen diese Dateien mit dem Ersatzfont erneut konvertiert werden?</source>
        <translation>
            <numerusform>Convert this file again with the substitute font?</numerusform>
            <numerusform>Convert these files again with the substitute font?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Sollen diese Dateien mit den Ersatzfonts erneut konvertiert werden?</source>
        <translation>
            <numerusform>Convert this file again with the substitute fonts?</numerusform>
            <numerusform>Convert these files again with the substitute fonts?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Ja, Ersatzfonts verwenden</source>
        <translation>
            <numerusform>Yes, Use the Substitute Font</numerusform>
            <numerusform>Yes, Use the Substitute Fonts</numerusform>
        </translation>
    </message>
    <message>
        <source>Nein</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Konvertierung abgeschlossen</source>
        <translation>Conversion finished</translation>
    </message>
    <message>
        <source>Fehlgeschlagen:</source>
        <translation>Failed:</translation>
    </message>
    <message>
        <source>Übersprungen (keine PostScript-Datei):</source>
        <translation>Skipped (not a PostScript file):</translation>
    </message>
    <message>
        <source>Mit Ersatzfonts erstellt:</source>
        <translation>Created with substitute fonts:</translation>
    </message>
    <message>
        <source>Mit fehlenden Fonts erstellt (ohne Ersatzfont):</source>
        <translation>Created with missing fonts (no substitute):</translation>
    </message>
    <message>
        <source>Ausgabe von Ghostscript für %1:</source>
        <translation>Ghostscript&apos;s output for %1:</translation>
    </message>
    <message numerus="yes">
        <source>%1 von %n Dateien</source>
        <translation>
            <numerusform>%1 of %n file</numerusform>
            <numerusform>%1 of %n files</numerusform>
        </translation>
    </message>
    <message>
        <source>Konvertierung</source>
        <translation>Conversion</translation>
    </message>
    <message>
        <source>Hinweis: %1</source>
        <translation>Note: %1</translation>
    </message>
    <message>
        <source>Der Text ist in Bitmap-Schriften gesetzt (unscharf, nicht durchsuchbar).</source>
        <translation>The text is set in bitmap fonts (blurry, not searchable).</translation>
    </message>
    <message>
        <source>Ghostscript hat etwas weggelassen: %1</source>
        <translation>Ghostscript left something out: %1</translation>
    </message>
    <message>
        <source>Erstellt, mit Hinweisen:</source>
        <translation>Created, with notes:</translation>
    </message>
    <message>
        <source>Die PDF-Datei kann in diesem Ordner nicht erstellt werden: %1: %2</source>
        <translation>The PDF file cannot be created in this folder: %1: %2</translation>
    </message>
    <message>
        <source>Dieselbe PDF-Datei wird bereits aus %1 erstellt.</source>
        <translation>The same PDF file is already being created from %1.</translation>
    </message>
    <message>
        <source>Ghostscript konnte kein gültiges PDF/A erstellen; es wurde keine PDF-Datei abgelegt:</source>
        <translation>Ghostscript could not create a valid PDF/A; no PDF file was written:</translation>
    </message>
    <message>
        <source>Sie kann nicht gelesen werden: %1</source>
        <translation>It cannot be read: %1</translation>
    </message>
    <message>
        <source>Die korrigierte Kopie kann nicht geschrieben werden: %1</source>
        <translation>The corrected copy cannot be written: %1</translation>
    </message>
    <message>
        <source>Die korrigierte Kopie kann nicht gelesen werden: %1</source>
        <translation>The corrected copy cannot be read: %1</translation>
    </message>
    <message>
        <source>Der Ordner für die korrigierte Kopie kann nicht geöffnet werden: %1</source>
        <translation>The folder of the corrected copy cannot be opened: %1</translation>
    </message>
    <message>
        <source>Die zugeschnittene Kopie kann nicht geschrieben werden: %1</source>
        <translation>The cropped copy cannot be written: %1</translation>
    </message>
    <message>
        <source>Der Ordner für die zugeschnittene Kopie kann nicht geöffnet werden: %1</source>
        <translation>The folder of the cropped copy cannot be opened: %1</translation>
    </message>
    <message>
        <source>Die korrigierte Kopie würde größer als %1 GiB werden.</source>
        <translation>The corrected copy would be larger than %1 GiB.</translation>
    </message>
    <message>
        <source>Die zugeschnittene Kopie würde größer als %1 GiB werden.</source>
        <translation>The cropped copy would be larger than %1 GiB.</translation>
    </message>
    <message numerus="yes">
        <source>%1 von %n Dateien wurde in PDF konvertiert.</source>
        <translation>
            <numerusform>%1 of %n file was converted to PDF.</numerusform>
            <numerusform>%1 of %n files was converted to PDF.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 von %n Dateien wurden in PDF konvertiert.</source>
        <translation>
            <numerusform>%1 of %n file were converted to PDF.</numerusform>
            <numerusform>%1 of %n files were converted to PDF.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Abgebrochen: %n Dateien wurden nicht in PDF konvertiert.</source>
        <translation>
            <numerusform>Canceled: %n file was not converted.</numerusform>
            <numerusform>Canceled: %n files were not converted.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FontSheetTexts</name>
    <message>
        <source>Keine Fonts gefunden!</source>
        <translation>No fonts found!</translation>
    </message>
    <message>
        <source>Die Fontübersicht kann nicht gespeichert werden: %1</source>
        <translation>The font overview cannot be saved: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n Fonts gefunden.</source>
        <translation>
            <numerusform>%n font found.</numerusform>
            <numerusform>%n fonts found.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>InstallTexts</name>
    <message>
        <source>Ghostscript nicht gefunden</source>
        <translation>Ghostscript not found</translation>
    </message>
    <message>
        <source>Installationshilfe</source>
        <translation>Installation Help</translation>
    </message>
    <message>
        <source>Später</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>Für die PDF-Erstellung wird Ghostscript benötigt.</source>
        <translation>Ghostscript is needed to create PDF files.</translation>
    </message>
    <message>
        <source>Installation unter macOS:</source>
        <translation>Installing on macOS:</translation>
    </message>
    <message>
        <source>Installation unter Linux:</source>
        <translation>Installing on Linux:</translation>
    </message>
    <message>
        <source>1. Terminal öffnen</source>
        <translation>1. Open Terminal</translation>
    </message>
    <message>
        <source>1. Terminal öffnen</source>
        <comment>any terminal, not macOS</comment>
        <translation>1. Open a terminal</translation>
    </message>
    <message>
        <source>2. Befehl eingeben:</source>
        <translation>2. Enter the command:</translation>
    </message>
    <message>
        <source>Ghostscript über die Paketverwaltung des Systems installieren.</source>
        <translation>Install Ghostscript with the system&apos;s package manager.</translation>
    </message>
</context>
<context>
    <name>PlatformTexts</name>
    <message>
        <source>Kein temporärer Ordner, den nur dieser Benutzer ändern kann: %1</source>
        <translation>No temporary folder that only this user can change: %1</translation>
    </message>
    <message>
        <source>Kein eigener temporärer Ordner in %1: %2</source>
        <translation>No private temporary folder in %1: %2</translation>
    </message>
    <message>
        <source>In %1 lässt sich kein Ordner anlegen: %2</source>
        <translation>No folder can be created in %1: %2</translation>
    </message>
    <message>
        <source>Dieser Kernel kennt keine seccomp-Filter</source>
        <translation>This kernel has no seccomp filters</translation>
    </message>
    <message>
        <source>Der Prozessfilter lässt sich nicht erstellen</source>
        <translation>The process filter cannot be built</translation>
    </message>
    <message>
        <source>Der Prozessfilter lässt sich nicht erstellen (%1): %2</source>
        <translation>The process filter cannot be built (%1): %2</translation>
    </message>
    <message>
        <source>Landlock ist in diesem Kernel nicht verfügbar</source>
        <translation>Landlock is not available in this kernel</translation>
    </message>
    <message>
        <source>Landlock gibt es nur unter Linux</source>
        <translation>Landlock exists only on Linux</translation>
    </message>
    <message>
        <source>Programm oder Arbeitsordner fehlen</source>
        <translation>The program or the working folder is missing</translation>
    </message>
    <message>
        <source>Die Landlock-Regeln lassen sich nicht anlegen: %1</source>
        <translation>The Landlock rules cannot be created: %1</translation>
    </message>
    <message>
        <source>Der Zugriff auf %1 lässt sich nicht freigeben: %2</source>
        <translation>Access to %1 cannot be granted: %2</translation>
    </message>
    <message>
        <source>Deskriptor %1</source>
        <translation>descriptor %1</translation>
    </message>
    <message>
        <source>Keine Berechtigung</source>
        <translation>Permission denied</translation>
    </message>
    <message>
        <source>Der Vorgang ist nicht erlaubt</source>
        <translation>Operation not permitted</translation>
    </message>
    <message>
        <source>Datei oder Ordner nicht gefunden</source>
        <translation>No such file or folder</translation>
    </message>
    <message>
        <source>Auf dem Datenträger ist kein Platz mehr frei</source>
        <translation>No space left on the disk</translation>
    </message>
    <message>
        <source>Das Speicherkontingent ist ausgeschöpft</source>
        <translation>Disk quota exceeded</translation>
    </message>
    <message>
        <source>Der Datenträger ist schreibgeschützt</source>
        <translation>The disk is read-only</translation>
    </message>
    <message>
        <source>Die Datei existiert bereits</source>
        <translation>The file already exists</translation>
    </message>
    <message>
        <source>Es ist ein Ordner</source>
        <translation>It is a folder</translation>
    </message>
    <message>
        <source>Es ist kein Ordner</source>
        <translation>It is not a folder</translation>
    </message>
    <message>
        <source>Ein symbolischer Link, dem nicht gefolgt wird, oder zu viele Links</source>
        <translation>A symbolic link that is not followed, or too many links</translation>
    </message>
    <message>
        <source>Der Name ist zu lang</source>
        <translation>The name is too long</translation>
    </message>
    <message>
        <source>Zu viele Dateien sind geöffnet</source>
        <translation>Too many open files</translation>
    </message>
    <message>
        <source>Das Gerät oder die Ressource ist belegt</source>
        <translation>Device or resource busy</translation>
    </message>
    <message>
        <source>Fehler beim Lesen oder Schreiben des Datenträgers</source>
        <translation>Input/output error on the disk</translation>
    </message>
    <message>
        <source>Ein unerwarteter interner Fehler ist aufgetreten.</source>
        <translation>An unexpected internal error occurred.</translation>
    </message>
    <message>
        <source>Es ist ein symbolischer Link</source>
        <translation>It is a symbolic link</translation>
    </message>
    <message>
        <source>Es ist keine gewöhnliche Datei, sondern etwa eine Pipe oder ein Gerät</source>
        <translation>It is not a regular file but something like a pipe or a device</translation>
    </message>
    <message>
        <source>Über Dateisystemgrenzen hinweg nicht möglich</source>
        <translation>Not possible across file systems</translation>
    </message>
    <message>
        <source>Systemfehler %1 (%2)</source>
        <translation>System error %1 (%2)</translation>
    </message>
    <message>
        <source>Nicht genug Arbeitsspeicher</source>
        <translation>Not enough memory</translation>
    </message>
</context>
<context>
    <name>WatchTexts</name>
    <message>
        <source>Der Ordner gehört einem anderen Benutzer; in einem Ordner, in dem jeder Einträge anlegen darf, wird er nicht benutzt.</source>
        <translation>The folder belongs to another user; in a folder where everyone may make entries, it is not used.</translation>
    </message>
    <message>
        <source>Der Name ist zu lang für die PDF-Datei oder das Protokoll daneben.</source>
        <translation>The name is too long for its PDF or for the log beside it.</translation>
    </message>
    <message>
        <source>Die Datei kann nicht aus In genommen werden: %1</source>
        <translation>The file cannot be taken out of In: %1</translation>
    </message>
    <message>
        <source>Die PDF-Datei kann nicht nach Out gelegt werden: %1</source>
        <translation>The PDF cannot be put into Out: %1</translation>
    </message>
    <message>
        <source>Die PDF-Datei mit Ghostscripts Ersatzfonts liegt daneben: %1</source>
        <translation>The PDF with Ghostscript&apos;s substitute fonts lies beside it: %1</translation>
    </message>
    <message>
        <source>Fehlende Fonts: %1</source>
        <translation>Missing fonts: %1</translation>
    </message>
    <message>
        <source>Der Ordner %1 kann nicht angelegt oder geöffnet werden: %2</source>
        <translation>The folder %1 cannot be created or opened: %2</translation>
    </message>
    <message>
        <source>Der Eintrag wird nicht geöffnet: %1</source>
        <translation>The entry is not opened: %1</translation>
    </message>
</context>
<context>
    <name>WatchingTexts</name>
    <message>
        <source>Überwacht: %1</source>
        <translation>Watching: %1</translation>
    </message>
    <message>
        <source>Ergebnisse anzeigen</source>
        <translation>Show the results</translation>
    </message>
    <message>
        <source>Ordner zum Überwachen wählen</source>
        <translation>Choose a Folder to Watch</translation>
    </message>
    <message>
        <source>Der Ordner kann nicht überwacht werden.</source>
        <translation>The folder cannot be watched.</translation>
    </message>
    <message>
        <source>%1 → %2</source>
        <translation>%1 → %2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Protokoll: %1</source>
        <translation>Log: %1</translation>
    </message>
    <message>
        <source>Überwacht: %1 – %2</source>
        <translation>Watching: %1 – %2</translation>
    </message>
    <message>
        <source>%1 konvertiert, %2 fehlgeschlagen</source>
        <translation>%1 converted, %2 failed</translation>
    </message>
    <message>
        <source>Ergebnisse der Überwachung</source>
        <translation>Watch Results</translation>
    </message>
    <message>
        <source>%1 – nicht erreichbar: %2</source>
        <translation>%1 – not reachable: %2</translation>
    </message>
</context>
<context>
    <name>WindowTexts</name>
    <message>
        <source>Diese Anwendung verwendet Ghostscript zur Konvertierung von PostScript-Dateien nach PDF. Ghostscript ist ein separates Programm und wird nicht mit dieser Anwendung ausgeliefert. Ghostscript wird von Artifex Software, Inc. entwickelt.</source>
        <translation>This application uses Ghostscript to convert PostScript files to PDF. Ghostscript is a separate program and is not shipped with this application. Ghostscript is developed by Artifex Software, Inc.</translation>
    </message>
    <message>
        <source>Ablagefläche</source>
        <translation>Drop area</translation>
    </message>
    <message>
        <source>PostScript - Fontübersicht</source>
        <translation>PostScript - Font Overview</translation>
    </message>
    <message>
        <source>Fehler</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message numerus="yes">
        <source>%n weitere Dateien warten</source>
        <translation>
            <numerusform>%n more file waiting</numerusform>
            <numerusform>%n more files waiting</numerusform>
        </translation>
    </message>
    <message>
        <source>PostScript-Dateien (*.ps *.eps *.PS *.EPS)</source>
        <translation>PostScript files (*.ps *.eps *.PS *.EPS)</translation>
    </message>
    <message>
        <source>Alle Dateien (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>PostScript-Dateien (.ps, .eps) hierher ziehen, um sie in PDF zu konvertieren.</source>
        <translation>Drag PostScript files (.ps, .eps) here to convert them to PDF.</translation>
    </message>
</context>
</TS>
