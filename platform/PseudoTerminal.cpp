/*
 * Opens a master/slave terminal pair in the constructor and keeps both ends until the destructor
 * closes them. Write and Read work on the master end, and ReadExactly repeats Read until its
 * deadline. A pair that could not be opened leaves m_master at -1, which turns Write into a no-op
 * and makes Read return empty.
 */
#include "PseudoTerminal.h"

#include <QDeadlineTimer>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace quellix {

PseudoTerminal::PseudoTerminal()
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0)
        return;
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        ::close(m_master);
        // Back to -1 so that IsOpen() answers false and the destructor does not close the
        // descriptor a second time.
        m_master = -1;
        return;
    }
    m_slavePath = QString::fromLocal8Bit(ptsname(m_master));
    m_slave = ::open(ptsname(m_master), O_RDWR | O_NOCTTY);
    if (m_slave >= 0) {
        // No echo, no line editing, no translation of CR and LF: the bytes
        // pass as they would on a cable.
        termios t{};
        if (tcgetattr(m_slave, &t) == 0) {
            cfmakeraw(&t);
            tcsetattr(m_slave, TCSANOW, &t);
        }
    }
}

PseudoTerminal::~PseudoTerminal()
{
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

void PseudoTerminal::Write(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (m_master >= 0 && done < bytes.size()) {
        // The terminal may take fewer bytes than offered: if 4 of 10 go out, the next round offers
        // the remaining 6.
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            return;
        done += n;
    }
}

QByteArray PseudoTerminal::Read(int timeoutMs)
{
    QByteArray out;
    if (m_master < 0)
        return out;
    pollfd p{m_master, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0 || !(p.revents & POLLIN))
        return out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        out.append(buffer, n);
        p.revents = 0;
        // Polling with no wait before the next read keeps a drained terminal from blocking the
        // loop.
        if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN))
            break;
    }
    return out;
}

QByteArray PseudoTerminal::ReadExactly(int count, int timeoutMs)
{
    QByteArray out;
    QDeadlineTimer deadline(timeoutMs);
    while (out.size() < count && !deadline.hasExpired())
        out += Read(int(std::max<qint64>(1, deadline.remainingTime())));
    return out;
}

} // namespace quellix
