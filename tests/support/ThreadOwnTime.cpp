#include "ThreadOwnTime.h"

#include <QFile>

namespace {

// Nanoseconds the calling thread has waited on a run queue since it started,
// the second field of its schedstat; 0 where the system does not tell.
qint64 waitedForProcessorNs()
{
#ifdef Q_OS_LINUX
    QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
    if (!stat.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return 0;
    const QList<QByteArray> fields = stat.readAll().simplified().split(' ');
    return fields.size() >= 2 ? fields.at(1).toLongLong() : 0;
#else
    return 0;
#endif
}

} // namespace

ThreadOwnTime::ThreadOwnTime() : m_waitedAtStartNs(waitedForProcessorNs())
{
    m_clock.start();
}

qint64 ThreadOwnTime::elapsedMs() const
{
    const qint64 waitedMs = (waitedForProcessorNs() - m_waitedAtStartNs) / 1000000;
    return m_clock.elapsed() - waitedMs;
}
