#pragma once

#include "platform/MemoryCardSimulator.h"
#include "platform/PseudoTerminal.h"

#include <QByteArray>
#include <QList>
#include <QMutex>

#include <atomic>
#include <thread>

namespace quellix {

// A serial IC card machine with keypad and display on the far side of a
// pseudo-terminal: it takes hex-coded framed requests, answers them from the
// memory card in its slot, keeps what it was asked to show, light or say,
// and sends a PIN when a test types one. Tests script its faults.
class Hy14sMachineSimulator
{
public:
    explicit Hy14sMachineSimulator(MemoryCardSimulator &slot);
    ~Hy14sMachineSimulator();
    Hy14sMachineSimulator(const Hy14sMachineSimulator &) = delete;
    Hy14sMachineSimulator &operator=(const Hy14sMachineSimulator &) = delete;

    // The port the program opens.
    QString PortName() const { return m_pty.PortName(); }

    // The command bytes of every well-formed request, in order.
    QList<QByteArray> Commands() const;
    void ClearCommands();
    // Requests whose check did not match (answered as failures).
    int BadFrames() const { return m_badFrames; }

    // Answers a PIN entry under way with these key codes; false when none is.
    bool TypePin(const QByteArray &keys);
    bool PinRequested() const { return m_pinRequested; }
    // Every reply from now on carries a wrong check.
    void SetCorruptReplies(bool on) { m_corrupt = on; }
    // The machine refuses its reset.
    void SetResetRefused(bool on) { m_resetRefused = on; }
    // The machine stops answering altogether.
    void SetSilent(bool on) { m_silent = on; }
    // Raw bytes on the line, as a faulty machine might send them.
    void SendRaw(const QByteArray &bytes) { m_pty.Write(bytes); }

private:
    void run(std::stop_token stop);
    void handle(const QByteArray &frameBody);
    void reply(char status, const QByteArray &data = {});
    QByteArray answer(const QByteArray &command, char &status);

    MemoryCardSimulator &m_slot;
    PseudoTerminal m_pty;
    mutable QMutex m_mutex;
    QList<QByteArray> m_commands;
    std::atomic<int> m_badFrames{0};
    std::atomic<bool> m_pinRequested{false};
    std::atomic<bool> m_corrupt{false};
    std::atomic<bool> m_resetRefused{false};
    std::atomic<bool> m_silent{false};
    std::jthread m_thread;
};

} // namespace quellix
