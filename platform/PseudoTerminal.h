#pragma once

#include <QByteArray>
#include <QString>

namespace quellix {

// A pseudo-terminal pair standing in for a serial cable: the program opens
// the slave side as its serial port and a simulated device talks on the
// master side. The slave is kept open (in raw mode) for the pair's life, so
// the program may open and close its port as often as it likes.
class PseudoTerminal
{
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool IsOpen() const { return m_master >= 0; }
    // The path the program opens as its serial port.
    const QString &PortName() const { return m_slavePath; }
    // Bytes for the program to receive.
    void Write(const QByteArray &bytes);
    // What the program sent, waiting up to `timeoutMs` for the first byte
    // and then taking whatever has arrived; empty when nothing came.
    QByteArray Read(int timeoutMs);
    // Reads until `count` bytes arrived or `timeoutMs` passed.
    QByteArray ReadExactly(int count, int timeoutMs);

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
};

} // namespace quellix
