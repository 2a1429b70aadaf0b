#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

// Time on the calling thread's clock less the time the thread waited for a
// processor: what a check of "the window never paused longer than…" must
// measure, since other processes loading the machine delay the thread's
// next turn without the program pausing at all. Time the thread spends
// computing or blocked (a wait, a read) counts in full. Where the system does
// not tell the waiting time (it does on Linux), it is the plain time.
//
// Read it on one thread only: the one whose waiting is taken off.
class ThreadOwnTime
{
public:
    ThreadOwnTime();
    qint64 elapsedMs() const;

private:
    QElapsedTimer m_clock;
    qint64 m_waitedAtStartNs = 0;
};
