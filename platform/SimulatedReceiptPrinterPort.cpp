#include "platform/SimulatedReceiptPrinterPort.h"

#include "core/tools/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quellix {

void SimulatedReceiptPrinterPort::WriteRaw(const QByteArray &bytes)
{
    if (!FailWith.isEmpty())
        throw Exception(FailWith);
    if (!m_fileName.isEmpty()) {
        QDir().mkpath(QFileInfo(m_fileName).absolutePath());
        QFile file(m_fileName);
        if (!file.open(QIODevice::Append))
            throw Exception(file.errorString());
        const bool written = file.write(bytes) == bytes.size();
        // Closed whatever the write gave, so the device is free again.
        file.close();
        if (!written)
            throw Exception(file.errorString());
    }
    Written.append(bytes);
}

} // namespace quellix
