/*
 * Opens a document without waiting and checks it through its descriptor: the open is non-blocking,
 * so a FIFO with no writer cannot hang it, and checkedRegularFile then stats the descriptor,
 * refuses folders and other non-regular files, and clears O_NONBLOCK. Each failure is returned as
 * an invalid descriptor, with its kind and errno in OpenFailure.
 */
#include "platform/files/FileDescriptor.h"

#include "platform/files/FileNameEncoding.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void FileDescriptor::reset()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
}

namespace {

// Checks what open() gave: a regular file, made blocking again.
FileDescriptor checkedRegularFile(FileDescriptor file, OpenFailure *failure)
{
    const auto failWith = [failure](OpenFailure::Kind kind, int error = 0) {
        if (failure != nullptr)
            *failure = {kind, error};
        return FileDescriptor();
    };
    // errno here is still the failed open's, or the EINVAL set by OpenRegularFileIn.
    if (!file.isValid())
        return failWith(OpenFailure::Kind::CannotOpen, errno);
    struct stat st {};
    // The descriptor is examined, not the path, so the verdict holds for exactly what was opened.
    if (::fstat(file.get(), &st) != 0)
        return failWith(OpenFailure::Kind::CannotOpen, errno);
    if (S_ISDIR(st.st_mode))
        return failWith(OpenFailure::Kind::Folder);
    if (!S_ISREG(st.st_mode))
        return failWith(OpenFailure::Kind::NotRegularFile);
    // Reads of a regular file never wait anyway; whoever inherits the
    // descriptor gets it in its usual blocking mode.
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return failWith(OpenFailure::Kind::CannotOpen, errno);
    // Success clears any earlier failure to Kind::None.
    if (failure != nullptr)
        *failure = {};
    return file;
}

constexpr int kOpenFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

} // namespace

FileDescriptor OpenRegularFile(const QString &path, OpenFailure *failure, bool linksRefused)
{
    return checkedRegularFile(
        FileDescriptor(::open(EncodeFileName(path).constData(),
                              kOpenFlags | (linksRefused ? O_NOFOLLOW : 0))),
        failure);
}

FileDescriptor OpenRegularFileIn(int folder, const QByteArray &name, OpenFailure *failure)
{
    // A slash or a dot entry would name something other than a plain entry of folder; this is
    // reported as CannotOpen with EINVAL.
    if (name.isEmpty() || name.contains('/') || name == "." || name == "..") {
        errno = EINVAL;
        return checkedRegularFile(FileDescriptor(), failure);
    }
    return checkedRegularFile(
        FileDescriptor(::openat(folder, name.constData(), kOpenFlags | O_NOFOLLOW)), failure);
}

qint64 FileSize(int descriptor)
{
    struct stat st {};
    // A failed fstat gives -1.
    return ::fstat(descriptor, &st) == 0 ? qint64(st.st_size) : -1;
}

unsigned NewFileMode()
{
#ifdef Q_OS_UNIX
    // Computed once. Example: a mask of 022 gives 0666 & ~022 = 0644, and one of 077 gives 0600.
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0077);
        ::umask(mask);
        return mode_t(0666 & ~mask);
    }();
    return mode;
#else
    return 0666;
#endif
}
