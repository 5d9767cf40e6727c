#pragma once

#include <QString>

#include <algorithm>

namespace quellix {

// The serial device of the port number that config.ini keeps (1 = the first
// serial port of the machine).
inline QString SerialPortName(int comPort)
{
    return QStringLiteral("/dev/ttyS%1").arg(std::max(comPort, 1) - 1);
}

} // namespace quellix
