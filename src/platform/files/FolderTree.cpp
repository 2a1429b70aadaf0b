#include "platform/files/FolderTree.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Deeper folders are not walked: each level holds two descriptors. Nothing
// this program runs makes folders deeper than a few.
constexpr int kDeepestFolder = 64;
// Removing entries while the folder is read may hide others on some file
// systems: a folder is read at most this often.
constexpr int kRemovalPasses = 3;
// What a removal walks at most, whatever a taken-over Ghostscript left in
// its workspace: levels (each holds one descriptor) and entries. Past them
// the rest stays, and the removal says that it did not remove everything.
constexpr qsizetype kDeepestRemoval = 256;
constexpr qint64 kMostRemovals = 1000000;

// Closes the descriptor when it goes.
struct Held {
    int descriptor;
    explicit Held(int fd) : descriptor(fd) {}
    Held(const Held &) = delete;
    Held &operator=(const Held &) = delete;
    ~Held()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }
};

// Calls visit(name, status) for every entry of folder, links not followed;
// false when an entry could not be read or visit returned false. An entry
// that is gone by the time it is looked at is passed over.
template <typename Visit> bool forEachEntry(int folder, Visit visit)
{
    // A description of its own: the directory stream moves its offset.
    const int own = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0)
        return false;
    DIR *entries = ::fdopendir(own);
    if (entries == nullptr) {
        ::close(own);
        return false;
    }
    bool complete = true;
    while (const dirent *entry = ::readdir(entries)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        struct stat st = {};
        if (::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                complete = false;
            continue;
        }
        if (!visit(entry->d_name, st))
            complete = false;
    }
    ::closedir(entries);
    return complete;
}

// One folder on the way down while a tree is removed: its own stream (and
// so its own descriptor), and its name in the folder above.
struct Level {
    DIR *stream;
    QByteArray name;
    int rereads = 0;      // times the folder was read again from its start
    bool sawEntry = false; // in the current reading
};

// Opens the folder name in parent to empty it: a folder that denies this
// program its own rights (a folder of ours made 0500 or 0000) gets them
// back first, so that nothing in it stays for want of them.
int openToEmpty(int parent, const char *name)
{
    int folder = OpenSubfolder(parent, name);
    if (folder < 0 && errno == EACCES && ::fchmodat(parent, name, S_IRWXU, 0) == 0)
        folder = OpenSubfolder(parent, name);
    struct stat st = {};
    if (folder >= 0 && ::fstat(folder, &st) == 0 && (st.st_mode & S_IRWXU) != S_IRWXU)
        ::fchmod(folder, st.st_mode | S_IRWXU);
    return folder;
}

// Removes everything in folder in one walk down the tree, without recursion:
// each folder is read once (again, at most twice, where removing entries
// hid others from the reading) and removed as soon as it has been read to
// its end. Nothing below kDeepestRemoval levels is entered, and the walk
// stops after kMostRemovals entries: what is left then stays, and the
// result says so. A link is removed, never followed.
bool removeTree(int folder)
{
    const int own = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *top = own >= 0 ? ::fdopendir(own) : nullptr;
    if (top == nullptr) {
        if (own >= 0)
            ::close(own);
        return false;
    }
    QList<Level> levels{{top, {}}};
    bool complete = true;
    qint64 visited = 0;
    while (!levels.isEmpty()) {
        Level &level = levels.last();
        const int here = ::dirfd(level.stream);
        if (const dirent *entry = ::readdir(level.stream)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            level.sawEntry = true;
            if (++visited > kMostRemovals) {
                complete = false;
                break;
            }
            struct stat st = {};
            if (::fstatat(here, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                complete = complete && errno == ENOENT;
                continue;
            }
            if (!S_ISDIR(st.st_mode)) {
                complete = complete && (::unlinkat(here, entry->d_name, 0) == 0 || errno == ENOENT);
                continue;
            }
            if (levels.size() > kDeepestRemoval) {
                complete = false;
                continue;
            }
            const int inner = openToEmpty(here, entry->d_name);
            DIR *stream = inner >= 0 ? ::fdopendir(inner) : nullptr;
            if (stream == nullptr) {
                complete = complete && inner < 0 && errno == ENOENT;
                if (inner >= 0)
                    ::close(inner);
                continue;
            }
            levels.append({stream, QByteArray(entry->d_name)});
            continue;
        }
        // Read to its end: the folder goes, unless it is the one emptied.
        // Entries hidden from the reading by the removals are read again.
        const bool again = level.rereads < kRemovalPasses - 1;
        if (levels.size() == 1) {
            if (level.sawEntry && again) {
                ++level.rereads;
                level.sawEntry = false;
                ::rewinddir(level.stream);
                continue;
            }
        } else {
            const int above = ::dirfd(levels.at(levels.size() - 2).stream);
            const bool removed = ::unlinkat(above, level.name.constData(), AT_REMOVEDIR) == 0 ||
                                 errno == ENOENT;
            if (!removed && (errno == ENOTEMPTY || errno == EEXIST) && again) {
                ++level.rereads;
                level.sawEntry = false;
                ::rewinddir(level.stream);
                continue;
            }
            complete = complete && removed;
        }
        ::closedir(level.stream);
        levels.removeLast();
    }
    for (const Level &level : std::as_const(levels))
        ::closedir(level.stream);
    return complete;
}

qint64 diskUse(int folder, int depth, const std::atomic<bool> *stop)
{
    qint64 total = 0;
    const bool read = forEachEntry(folder, [&](const char *name, const struct stat &st) {
        if (stop != nullptr && stop->load())
            return false;
        total += qint64(st.st_blocks) * 512;
        if (!S_ISDIR(st.st_mode))
            return true;
        const Held inner(OpenSubfolder(folder, name));
        if (inner.descriptor < 0)
            return errno == ENOENT;
        if (depth >= kDeepestFolder)
            return false;
        const qint64 below = diskUse(inner.descriptor, depth + 1, stop);
        total += qMax<qint64>(below, 0);
        return below >= 0;
    });
    return read ? total : -1;
}

} // namespace

int OpenSubfolder(int parent, const char *name)
{
    return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

QList<QByteArray> FolderEntries(int folder)
{
    QList<QByteArray> names;
    forEachEntry(folder, [&names](const char *name, const struct stat &) {
        names.append(QByteArray(name));
        return true;
    });
    return names;
}

QList<QByteArray> FolderEntryNames(int folder)
{
    QList<QByteArray> names;
    // A description of its own: the directory stream moves its offset.
    const int own = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0)
        return names;
    DIR *entries = ::fdopendir(own);
    if (entries == nullptr) {
        ::close(own);
        return names;
    }
    while (const dirent *entry = ::readdir(entries)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.append(QByteArray(entry->d_name));
    }
    ::closedir(entries);
    return names;
}

bool RemoveFolderContents(int folder)
{
    return removeTree(folder);
}

bool RemoveFolder(int parent, const char *name, int folder)
{
    struct stat held = {};
    if (::fstat(folder, &held) != 0)
        return false;
    if ((held.st_mode & S_IRWXU) != S_IRWXU)
        ::fchmod(folder, held.st_mode | S_IRWXU);
    const bool emptied = removeTree(folder);
    // The name is removed only while it still stands for this folder.
    struct stat named = {};
    if (::fstatat(parent, name, &named, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT && emptied;
    if (named.st_dev != held.st_dev || named.st_ino != held.st_ino)
        return emptied;
    return emptied && ::unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

qint64 FolderDiskUse(int folder, const std::atomic<bool> *stop)
{
    return diskUse(folder, 0, stop);
}
