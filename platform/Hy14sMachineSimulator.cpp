/*
 * Plays the machine's side of the serial line on a thread of its own. That thread collects the
 * bytes between start and end marks, checks and decodes them, records the command, and turns it
 * into card operations on the shared slot and a framed reply. Tests act from other threads, so the
 * command list is kept under a mutex and the fault switches are atomics. A PIN request gets no
 * reply until TypePin sends the keys.
 */
#include "Hy14sMachineSimulator.h"

#include <QMutexLocker>

namespace quellix {

namespace {

constexpr char kStx = 0x02;
constexpr char kEtx = 0x03;

// A non-zero start folds the length byte into a reply's check.
quint8 xorOf(const QByteArray &bytes, quint8 start = 0)
{
    for (const char b : bytes)
        start ^= quint8(b);
    return start;
}

QByteArray hexUpper(const QByteArray &bytes) { return bytes.toHex().toUpper(); }

} // namespace

Hy14sMachineSimulator::Hy14sMachineSimulator(MemoryCardSimulator &slot) : m_slot(slot)
{
    // Started in the body, once the port and the flags that run uses exist.
    m_thread = std::jthread([this](std::stop_token stop) { run(stop); });
}

Hy14sMachineSimulator::~Hy14sMachineSimulator()
{
    // The thread must end before the members it works on are destroyed.
    m_thread.request_stop();
    m_thread.join();
}

QList<QByteArray> Hy14sMachineSimulator::Commands() const
{
    QMutexLocker lock(&m_mutex);
    return m_commands;
}

void Hy14sMachineSimulator::ClearCommands()
{
    QMutexLocker lock(&m_mutex);
    m_commands.clear();
}

bool Hy14sMachineSimulator::TypePin(const QByteArray &keys)
{
    // The exchange clears the request as it tests it, so one request takes one answer.
    if (!m_pinRequested.exchange(false))
        return false;
    reply('1', keys);
    return true;
}

void Hy14sMachineSimulator::run(std::stop_token stop)
{
    // Both outlive a single read, so a frame split over several reads is still put together.
    QByteArray body;
    bool inFrame = false;
    while (!stop.stop_requested()) {
        const QByteArray bytes = m_pty.Read(50);
        for (const char c : bytes) {
            if (c == kStx) {
                inFrame = true;
                body.clear();
            } else if (c == kEtx && inFrame) {
                inFrame = false;
                handle(body);
            } else if (inFrame) {
                body.append(c);
            }
        }
    }
}

void Hy14sMachineSimulator::handle(const QByteArray &frameBody)
{
    const QByteArray bytes = QByteArray::fromHex(frameBody);
    // fromHex skips characters that are not hex digits, so the length comparison is what catches
    // them. A lone 'S' arrives as 5353: command 53, check 53.
    if (bytes.size() < 2 || bytes.size() * 2 != frameBody.size() || xorOf(bytes.chopped(1)) != quint8(bytes.back())) {
        ++m_badFrames;
        reply('E');
        return;
    }
    const QByteArray command = bytes.chopped(1);
    {
        QMutexLocker lock(&m_mutex);
        m_commands.append(command);
    }
    if (m_silent)
        return;
    char status = '0';
    const QByteArray data = answer(command, status);
    // Status 0, unlike the character '0', means no reply at all.
    if (status != 0)
        reply(status, data);
}

QByteArray Hy14sMachineSimulator::answer(const QByteArray &command, char &status)
{
    const char letter = command.at(0);
    // A missing argument reads as -1, which matches no selector and which Read and Write refuse as
    // an address.
    const auto arg = [&](int i) { return i < command.size() ? int(quint8(command.at(i))) : -1; };
    const bool cardIn = !m_slot.CardInSlot().isEmpty();
    status = '0';
    switch (letter) {
    case 'S':
        status = m_resetRefused ? 'E' : '0';
        return {};
    case 'O':
        status = '1';
        return QByteArray(1, cardIn ? '\0' : '\x01');
    case 'u':
        if (!cardIn) {
            status = 'E';
            return {};
        }
        m_slot.PowerCycle();
        status = '1';
        return m_slot.ResetAnswer();
    case 'd':
        m_slot.PowerCycle();
        return {};
    case 'r': {
        QByteArray data;
        if (arg(1) == 0 && m_slot.Read(arg(2), arg(3), data)) {
            status = '1';
            return data;
        }
        status = 'E';
        return {};
    }
    case 'v':
        status = m_slot.PresentCode(command.mid(4, arg(3))) ? '0' : 'E';
        return {};
    case 'w':
        if (arg(1) == 3)
            status = m_slot.WriteCode(command.mid(4, arg(3))) ? '0' : 'E';
        else
            status = arg(1) == 0 && m_slot.Write(arg(2), command.mid(4, arg(3))) ? '0' : 'E';
        return {};
    case 'X':
        status = 0; // the display answers nothing
        return {};
    case 'Y':
        if (arg(1) == 5) {
            m_pinRequested = true;
            status = 0; // the PIN comes when it is typed
        }
        return {};
    default: // card type, signals, prompts, other keypad commands
        return {};
    }
}

void Hy14sMachineSimulator::reply(char status, const QByteArray &data)
{
    QByteArray frame(1, kStx);
    frame.append(status);
    if (status == '1') {
        // One data byte 00 goes out as 1, then 010001: length 01, data 00, check 01.
        const quint8 length = quint8(data.size());
        quint8 check = xorOf(data, length);
        if (m_corrupt)
            check ^= 0x01;
        frame.append(hexUpper(QByteArray(1, char(length)))).append(hexUpper(data)).append(hexUpper(QByteArray(1, char(check))));
    }
    frame.append(kEtx);
    m_pty.Write(frame);
}

} // namespace quellix
