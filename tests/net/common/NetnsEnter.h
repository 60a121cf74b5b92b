#pragma once
// Moves the calling thread into a network namespace for as long as the object lives, so the
// engine of an in-process test opens its sockets and sees its adapters there, and back again
// afterwards (also when a check fails). Sockets opened inside stay in that namespace.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

class NetnsEnter
{
public:
    NetnsEnter() = default;
    ~NetnsEnter() { leave(); }
    NetnsEnter(const NetnsEnter&) = delete;
    NetnsEnter& operator=(const NetnsEnter&) = delete;

    bool enter(const QString& name, QString& error)
    {
        leave();
        m_home = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        const QByteArray path = QFile::encodeName(QStringLiteral("/run/netns/") + name);
        const int target = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (m_home < 0 || target < 0 || ::setns(target, CLONE_NEWNET) != 0) {
            error = QStringLiteral("cannot enter the namespace %1").arg(name);
            if (target >= 0)
                ::close(target);
            leave();
            return false;
        }
        ::close(target);
        return true;
    }

    void leave()
    {
        if (m_home < 0)
            return;
        ::setns(m_home, CLONE_NEWNET);
        ::close(m_home);
        m_home = -1;
    }

private:
    int m_home = -1;
};
