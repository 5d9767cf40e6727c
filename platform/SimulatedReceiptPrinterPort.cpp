#include "platform/SimulatedReceiptPrinterPort.h"

#include "core/tools/Exceptions.h"
#include "core/tools/ReplacingFile.h"

#include <QDir>
#include <QFileInfo>

namespace quellix {

void SimulatedReceiptPrinterPort::WriteRaw(const QByteArray &bytes)
{
    if (!FailWith.isEmpty())
        throw Exception(FailWith);
    if (!m_fileName.isEmpty()) {
        QDir().mkpath(QFileInfo(m_fileName).absolutePath());
        // Checked whole: a full disk never leaves a cut write that looks sent.
        ReplacingFile::Append(m_fileName, bytes);
    }
    Written.append(bytes);
}

} // namespace quellix
