#pragma once

#include <QByteArray>

namespace quellix {

// The raw side of the shop's receipt printer: bytes written exactly as given,
// the way the cash drawer behind the printer is pulsed. Each call opens the
// device, writes and closes it again; a failure raises with its cause.
class ReceiptPrinterPort
{
public:
    virtual ~ReceiptPrinterPort() = default;
    virtual void WriteRaw(const QByteArray &bytes) = 0;
};

} // namespace quellix
