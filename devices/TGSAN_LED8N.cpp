/*
 * Opens a serial port for writing only, with 8 data bits, no parity and one stop bit, and pushes
 * ready-made command bytes through it. The command builders are static and need no open port.
 */
#include "TGSAN_LED8N.h"

#include "core/tools/GbkCodec.h"

#include <QSerialPort>

namespace quellix {

TGSAN_LED8N::TGSAN_LED8N() = default;

TGSAN_LED8N::~TGSAN_LED8N()
{
    if (m_opened)
        m_port->close();
}

bool TGSAN_LED8N::Open(const QString &portName, int baud)
{
    m_port = std::make_unique<QSerialPort>();
    m_port->setPortName(portName);
    m_port->setBaudRate(baud);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    m_opened = m_port->open(QIODevice::WriteOnly);
    return m_opened;
}

int TGSAN_LED8N::Send(const QByteArray &bytes)
{
    // This also guards the pointer: before the first Open there is no port object.
    if (!m_opened)
        return 0;
    // QSerialPort reports a failed write as -1, which is returned as 0.
    const qint64 sent = m_port->write(bytes);
    // The display is slow and the program may end right after; let the
    // bytes leave before going on.
    m_port->waitForBytesWritten(1000);
    return int(std::max<qint64>(sent, 0));
}

QByteArray TGSAN_LED8N::ShowValueCommand(const QString &text)
{
    return QByteArrayLiteral("\x1bQA") + GbkCodec::encode(text) + '\r';
}

QByteArray TGSAN_LED8N::ClearCommand() { return QByteArrayLiteral("\x0c"); }

// The lamp goes out as decimal text: 3 is sent as the character '3', not as byte 3.
QByteArray TGSAN_LED8N::LampCommand(int lamp) { return QByteArrayLiteral("\x1bs") + QByteArray::number(lamp); }

} // namespace quellix
