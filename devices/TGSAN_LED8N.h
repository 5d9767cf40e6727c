#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QSerialPort;

namespace quellix {

// The LED8N pole display on a serial port: it opens the port at the given
// speed and sends it byte commands.
class TGSAN_LED8N
{
public:
    TGSAN_LED8N();
    ~TGSAN_LED8N();
    TGSAN_LED8N(const TGSAN_LED8N &) = delete;
    TGSAN_LED8N &operator=(const TGSAN_LED8N &) = delete;

    // True when the port opened.
    bool Open(const QString &portName, int baud);
    bool Opened() const { return m_opened; }
    // The count of bytes sent; 0 without sending when not opened.
    int Send(const QByteArray &bytes);

    // The commands' bytes.
    static QByteArray ShowValueCommand(const QString &text);
    static QByteArray ClearCommand();
    static QByteArray LampCommand(int lamp);

private:
    std::unique_ptr<QSerialPort> m_port;
    bool m_opened = false;
};

} // namespace quellix
