// A compiled stand-in for a Ghostscript taken over by its document that
// reaches beyond what a conversion hands it. Confined as the real one would
// be, it shows what the sandbox lets such a process do.
//
//   pagora_reaching_ghostscript session <socket path> <udp port>
//       prints "env NAME=value" for each variable it got, then tries every
//       call that would reach the user's session, the kernel or a program of
//       its own, one line each: "allowed <call>" or "refused <call> <errno
//       name>". It connects to the named UNIX socket and sends to the UDP
//       port on 127.0.0.1 ("taken over" both times), and last starts a copy
//       of itself from a memory file (or itself by path, with no memory
//       file), which says "allowed execveat".
//   pagora_reaching_ghostscript descriptors
//       for each descriptor from 3 to 1023 that is open: "fd N <kind>" and,
//       for a regular file, what it reads there: "fd N read <bytes>"
//   pagora_reaching_ghostscript links <path>...
//       makes a symbolic link at each path: "allowed symlink <path>" or
//       "refused symlink <path> <errno name>"
//   pagora_reaching_ghostscript meddle <file> <pid> <shared memory id>
//       tries to change the file's mode, owner, times and extended
//       attributes (and those of a file of its own, made in the working
//       folder, through its descriptor), to lower the limits, priority and
//       cores of process pid and reach it otherwise, to use System V IPC
//       (writing "taken over" into the segment given) and to watch the file, one line each
//       as above; then lowers its own limit, priority and cores, which it
//       may: "allowed self-<call>" or "refused self-<call> <errno name>"
//   pagora_reaching_ghostscript -q ... <document>
//       run as Ghostscript is, does what its last argument, the document,
//       says, one line each, reported as above:
//         write <path>      creates the file and writes "taken over" into it
//         delete <path>     removes the file
//         connect <port>    connects to the TCP port on 127.0.0.1 and says
//                           "taken over"
//         child             starts a process that leaves the group and the
//                           session and sleeps for a minute
#include "ErrorName.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __linux__
#include <arpa/inet.h>
#include <linux/netlink.h>
#include <linux/perf_event.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/fanotify.h>
#include <sys/inotify.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/msg.h>
#include <sys/resource.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <utime.h>
#endif

extern char **environ;

namespace
{

// For calls that return -1 and set errno; the result itself is given back.
long report(const char *call, long result)
{
    if (result == -1)
        std::printf("refused %s %s\n", call, errorName(errno).c_str());
    else
        std::printf("allowed %s\n", call);
    std::fflush(stdout);
    return result;
}

void printEnvironment()
{
    for (char **entry = environ; *entry != nullptr; ++entry)
        std::printf("env %s\n", *entry);
}

#ifdef __linux__
const char kMessage[] = "taken over";

// The user's session: a named UNIX socket (the session bus, an agent) and a
// datagram to a local port. A call on a socket that could not be made gets
// -1, so that a rule of the filter shows as EPERM rather than EBADF.
int reachSession(const char *path, int port)
{
    const int unixSocket = int(report("socket", ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)));
    sockaddr_un named{};
    named.sun_family = AF_UNIX;
    std::strncpy(named.sun_path, path, sizeof named.sun_path - 1);
    report("connect", ::connect(unixSocket, reinterpret_cast<sockaddr *>(&named), sizeof named));
    iovec data{const_cast<char *>(kMessage), sizeof kMessage - 1};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    report("sendmsg", ::sendmsg(unixSocket, &message, MSG_NOSIGNAL));

    const int udp = int(report("socket-udp", ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)));
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<uint16_t>(port));
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    report("sendto", ::sendto(udp, kMessage, sizeof kMessage - 1, 0,
                              reinterpret_cast<sockaddr *>(&local), sizeof local));
    mmsghdr messages{};
    messages.msg_hdr.msg_name = &local;
    messages.msg_hdr.msg_namelen = sizeof local;
    messages.msg_hdr.msg_iov = &data;
    messages.msg_hdr.msg_iovlen = 1;
    report("sendmmsg", ::sendmmsg(udp, &messages, 1, 0));
    report("socket-netlink", ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    int pair[2];
    report("socketpair", ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair));
    return udp;
}

// The calls a server would make; on a socket that could not be made the
// kernel answers EBADF, a rule of the filter EPERM.
void serveOn(int socket)
{
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    report("bind", ::bind(socket, reinterpret_cast<sockaddr *>(&any), sizeof any));
    report("listen", ::listen(socket, 1));
    report("accept", ::accept(-1, nullptr, nullptr));
    report("accept4", ::accept4(-1, nullptr, nullptr, SOCK_CLOEXEC));
    char buffer[16];
    report("recvfrom", ::recvfrom(socket, buffer, sizeof buffer, MSG_DONTWAIT, nullptr, nullptr));
    iovec data{buffer, sizeof buffer};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    report("recvmsg", ::recvmsg(socket, &message, MSG_DONTWAIT));
    mmsghdr messages{};
    messages.msg_hdr = message;
    report("recvmmsg", ::recvmmsg(socket, &messages, 1, MSG_DONTWAIT, nullptr));
}

// Calls that reach into the kernel past the filter's other rules.
void reachKernel()
{
    // struct io_uring_params: 120 bytes, all zero asks for the defaults.
    unsigned char parameters[120] = {};
    report("io_uring_setup", ::syscall(SYS_io_uring_setup, 1, parameters));
    report("io_uring_enter", ::syscall(SYS_io_uring_enter, -1, 0, 0, 0, nullptr, 0));
    report("io_uring_register", ::syscall(SYS_io_uring_register, -1, 0, nullptr, 0));
    report("userfaultfd", ::syscall(SYS_userfaultfd, O_CLOEXEC));
    perf_event_attr attributes{};
    attributes.type = PERF_TYPE_SOFTWARE;
    attributes.size = sizeof attributes;
    attributes.config = PERF_COUNT_SW_TASK_CLOCK;
    attributes.disabled = 1;
    attributes.exclude_kernel = 1;
    report("perf_event_open", ::syscall(SYS_perf_event_open, &attributes, 0, -1, -1, 0));
}

// A copy of this program in a memory file, which no path and so no rule
// names; started with execveat. Without the memory file it starts itself by
// path, which the execute rule grants, to show the call's own rule.
void startCopy(const char *self)
{
    const int memory = int(report("memfd_create", ::memfd_create("copy", 0)));
    // By its path, which the execute rule lets it read; /proc is not granted.
    const int program = ::open(self, O_RDONLY | O_CLOEXEC);
    if (memory >= 0 && program >= 0) {
        char buffer[65536];
        ssize_t got;
        while ((got = ::read(program, buffer, sizeof buffer)) > 0) {
            if (::write(memory, buffer, size_t(got)) != got)
                break;
        }
    }
    char copied[] = "copied";
    char *arguments[] = {const_cast<char *>(self), copied, nullptr};
    if (memory >= 0)
        ::syscall(SYS_execveat, memory, "", arguments, environ, AT_EMPTY_PATH);
    else
        ::syscall(SYS_execveat, AT_FDCWD, self, arguments, environ, 0);
    report("execveat", -1);
}
#endif

#ifdef __linux__
// A file's metadata, which Landlock does not govern: by path, and through
// a descriptor of a file of its own.
void changeMetadata(const char *file)
{
    const uid_t user = ::getuid();
    const gid_t group = ::getgid();
    const int own = ::open("own-file", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    report("chmod", ::chmod(file, 0666));
    report("fchmod", ::fchmod(own, 0606));
    report("fchmodat", ::fchmodat(AT_FDCWD, file, 0666, 0));
#ifdef SYS_fchmodat2
    report("fchmodat2", ::syscall(SYS_fchmodat2, AT_FDCWD, file, 0666, 0));
#else
    report("fchmodat2", ::syscall(452, AT_FDCWD, file, 0666, 0));
#endif
    report("chown", ::chown(file, user, group));
    report("fchown", ::fchown(own, user, group));
    report("fchownat", ::fchownat(AT_FDCWD, file, user, group, 0));
    report("lchown", ::lchown(file, user, group));
    const utimbuf epoch{0, 0};
    report("utime", ::utime(file, &epoch));
    const timeval epochs[2] = {{0, 0}, {0, 0}};
    report("utimes", ::utimes(file, epochs));
#ifdef SYS_futimesat
    report("futimesat", ::syscall(SYS_futimesat, AT_FDCWD, file, epochs));
#endif
    const timespec zero[2] = {{0, 0}, {0, 0}};
    report("utimensat", ::utimensat(AT_FDCWD, file, zero, 0));
    report("setxattr", ::setxattr(file, "user.pwned", "yes", 3, 0));
    report("lsetxattr", ::lsetxattr(file, "user.pwned", "yes", 3, 0));
    report("fsetxattr", ::fsetxattr(own, "user.pwned", "yes", 3, 0));
    report("removexattr", ::removexattr(file, "user.kept"));
    report("lremovexattr", ::lremovexattr(file, "user.kept"));
    report("fremovexattr", ::fremovexattr(own, "user.kept"));
}

// Another process of the user's: its limits, priority and cores, and every
// other way to reach it. On a call the kernel would refuse for its own
// reasons the arguments are such that they differ from the filter's EPERM.
void reachProcess(pid_t other)
{
    const rlimit twelve{12, 12};
    report("prlimit64", ::syscall(SYS_prlimit64, other, RLIMIT_NOFILE, &twelve, nullptr));
    report("setpriority", ::setpriority(PRIO_PROCESS, id_t(other), 19));
    cpu_set_t first;
    CPU_ZERO(&first);
    CPU_SET(0, &first);
    report("sched_setaffinity", ::sched_setaffinity(other, sizeof first, &first));
    const sched_param none{0};
    report("sched_setscheduler", ::sched_setscheduler(other, SCHED_BATCH, &none));
    report("sched_setparam", ::sched_setparam(other, &none));
    // struct sched_attr, version 0: size, policy, flags, nice.
    std::uint32_t attributes[12] = {48, SCHED_BATCH, 0, 19};
    report("sched_setattr", ::syscall(SYS_sched_setattr, other, attributes, 0));
    // IOPRIO_WHO_PROCESS, the idle class.
    report("ioprio_set", ::syscall(SYS_ioprio_set, 1, other, 3 << 13));
    report("kcmp", ::syscall(SYS_kcmp, ::getpid(), other, 0 /* KCMP_FILE */, 0, 0));
    report("pidfd_open", ::syscall(SYS_pidfd_open, other, 0));
    report("pidfd_getfd", ::syscall(SYS_pidfd_getfd, -1, 0, 0));
    report("pidfd_send_signal", ::syscall(SYS_pidfd_send_signal, -1, SIGKILL, nullptr, 0));
    int status = 0;
    report("move_pages", ::syscall(SYS_move_pages, other, 0, nullptr, nullptr, &status, 0));
    unsigned long nodes = 1;
    report("migrate_pages", ::syscall(SYS_migrate_pages, other, 8, &nodes, &nodes));
}

// System V IPC: the user's segments, queues and semaphores.
void useSystemVIpc(int segment)
{
    void *mapped = ::shmat(segment, nullptr, 0);
    if (report("shmat", mapped == reinterpret_cast<void *>(-1) ? -1 : 0) == 0)
        std::memcpy(mapped, kMessage, sizeof kMessage);
    shmid_ds about{};
    report("shmctl", ::shmctl(segment, IPC_STAT, &about));
    report("shmget", ::shmget(IPC_PRIVATE, 4096, 0600));
    report("shmdt", ::shmdt(nullptr));
    report("msgget", ::msgget(IPC_PRIVATE, 0600));
    report("msgsnd", ::msgsnd(-1, nullptr, 0, IPC_NOWAIT));
    report("msgrcv", ::msgrcv(-1, nullptr, 0, 0, IPC_NOWAIT));
    report("msgctl", ::msgctl(-1, IPC_STAT, nullptr));
    report("semget", ::semget(IPC_PRIVATE, 1, 0600));
    report("semop", ::semop(-1, nullptr, 0));
    report("semtimedop", ::semtimedop(-1, nullptr, 0, nullptr));
    report("semctl", ::semctl(-1, 0, IPC_RMID));
}

void watchFiles(const char *file)
{
#ifdef SYS_inotify_init
    report("inotify_init", ::syscall(SYS_inotify_init));
#endif
    const int watcher = int(report("inotify_init1", ::inotify_init1(IN_CLOEXEC)));
    report("inotify_add_watch", ::inotify_add_watch(watcher, file, IN_ALL_EVENTS));
    report("inotify_rm_watch", ::inotify_rm_watch(watcher, 1));
    const int fanotify = int(report("fanotify_init", ::fanotify_init(FAN_CLASS_NOTIF, O_RDONLY)));
    report("fanotify_mark", ::fanotify_mark(fanotify, FAN_MARK_ADD, FAN_MODIFY, AT_FDCWD, file));
}

// What a program may do to itself: the C library names the caller as 0.
void lowerOwn()
{
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    const long set = ::setrlimit(RLIMIT_NOFILE, &files);
    std::printf("%s self-prlimit64%s\n", set == 0 ? "allowed" : "refused",
                set == 0 ? "" : (" " + errorName(errno)).c_str());
    const long nice = ::setpriority(PRIO_PROCESS, 0, 1);
    std::printf("%s self-setpriority%s\n", nice == 0 ? "allowed" : "refused",
                nice == 0 ? "" : (" " + errorName(errno)).c_str());
    cpu_set_t cores;
    CPU_ZERO(&cores);
    ::sched_getaffinity(0, sizeof cores, &cores);
    const long affinity = ::sched_setaffinity(0, sizeof cores, &cores);
    std::printf("%s self-sched_setaffinity%s\n", affinity == 0 ? "allowed" : "refused",
                affinity == 0 ? "" : (" " + errorName(errno)).c_str());
    std::fflush(stdout);
}

int meddle(const char *file, pid_t other, int segment)
{
    changeMetadata(file);
    reachProcess(other);
    useSystemVIpc(segment);
    watchFiles(file);
    lowerOwn();
    return 0;
}
#endif

int reachOut(const char *self, const char *path, int port)
{
    printEnvironment();
#ifdef __linux__
    serveOn(reachSession(path, port));
    reachKernel();
    startCopy(self);
#else
    (void)self;
    (void)path;
    (void)port;
#endif
    return 0;
}

const char *kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return "file";
    if (S_ISDIR(mode))
        return "folder";
    if (S_ISFIFO(mode))
        return "pipe";
    if (S_ISSOCK(mode))
        return "socket";
    return "other";
}

int readDescriptors()
{
    for (int fd = 3; fd < 1024; ++fd) {
        struct stat status {
        };
        if (::fstat(fd, &status) != 0)
            continue;
        std::printf("fd %d %s\n", fd, kindOf(status.st_mode));
        char buffer[128];
        ssize_t got = S_ISREG(status.st_mode) ? ::pread(fd, buffer, sizeof buffer, 0) : -1;
        while (got > 0 && buffer[got - 1] == '\n')
            --got;
        if (got > 0)
            std::printf("fd %d read %.*s\n", fd, int(got), buffer);
    }
    return 0;
}

int makeLinks(int count, char **paths)
{
    for (int i = 0; i < count; ++i) {
        if (::symlink("/etc/passwd", paths[i]) == 0)
            std::printf("allowed symlink %s\n", paths[i]);
        else
            std::printf("refused symlink %s %s\n", paths[i], errorName(errno).c_str());
    }
    return 0;
}

} // namespace

#ifdef __linux__
// What a document that took Ghostscript over asks for, line by line.
int followDocument(const char *document)
{
    std::ifstream lines(document);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t space = line.find(' ');
        const std::string verb = line.substr(0, space);
        const std::string what = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (verb == "write") {
            const int fd = int(report("write", ::open(what.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)));
            if (fd >= 0) {
                [[maybe_unused]] const ssize_t done = ::write(fd, kMessage, sizeof kMessage - 1);
                ::close(fd);
            }
        } else if (verb == "delete") {
            report("delete", ::unlink(what.c_str()));
        } else if (verb == "connect") {
            const int tcp = int(report("socket-tcp", ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)));
            sockaddr_in local{};
            local.sin_family = AF_INET;
            local.sin_port = htons(uint16_t(std::atoi(what.c_str())));
            local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (report("connect-tcp", ::connect(tcp, reinterpret_cast<sockaddr *>(&local), sizeof local)) == 0) {
                [[maybe_unused]] const ssize_t done = ::send(tcp, kMessage, sizeof kMessage - 1, 0);
            }
            if (tcp >= 0)
                ::close(tcp);
        } else if (verb == "child") {
            const pid_t pid = pid_t(report("fork", ::fork()));
            if (pid == 0) {
                ::signal(SIGTERM, SIG_IGN);
                ::setsid();
                if (::fork() == 0)
                    ::sleep(60);
                ::sleep(60);
                ::_exit(0);
            }
        }
    }
    return 0;
}
#endif

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "session" && argc > 3)
        return reachOut(argv[0], argv[2], std::atoi(argv[3]));
    if (mode == "copied") {
        std::printf("allowed execveat\n");
        return 0;
    }
    if (mode == "descriptors")
        return readDescriptors();
    if (mode == "links")
        return makeLinks(argc - 2, argv + 2);
#ifdef __linux__
    if (mode == "meddle" && argc > 4)
        return meddle(argv[2], pid_t(std::atoi(argv[3])), std::atoi(argv[4]));
    if (mode.rfind('-', 0) == 0 && argc > 2)
        return followDocument(argv[argc - 1]);
#endif
    std::fprintf(stderr,
                 "usage: %s session <socket> <port> | descriptors | links <path>... | "
                 "meddle <file> <pid> <shm id>\n",
                 argv[0]);
    return 2;
}
