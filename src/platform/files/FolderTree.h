#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <atomic>

// Folders walked through descriptors: every step is an openat() relative to
// a folder already open, with O_NOFOLLOW, so a link met on the way is
// removed or counted as what it is and never entered, and a folder renamed
// meanwhile is still the one walked.

// Opens the folder name in parent, not through a link; -1 with errno set.
int OpenSubfolder(int parent, const char *name);

// The names in folder, "." and ".." left out.
QList<QByteArray> FolderEntries(int folder);
// The same, read as the folder lists them, without looking at any entry:
// for a folder read again and again (tens of thousands of names on a share).
QList<QByteArray> FolderEntryNames(int folder);

// Removes everything in folder; false when something stayed. One walk
// down the tree, without recursion, in bounded time whatever the folder
// holds: folders of this program's user that deny it their own rights get
// them back first; nothing deeper than 256 levels is entered and the walk
// ends after a million entries, leaving the rest.
bool RemoveFolderContents(int folder);

// Removes the entry name of parent, which is the open folder, with all
// that is in it. Whatever name has come to stand for meanwhile (a link, a
// folder put in its place) stays. False when something stayed.
bool RemoveFolder(int parent, const char *name, int folder);

// The disk space of everything in folder (st_blocks of every entry, links
// counted as links), or -1 when part of it cannot be read or the count was
// stopped by setting stop. What vanishes while it is counted is not counted.
qint64 FolderDiskUse(int folder, const std::atomic<bool> *stop = nullptr);
