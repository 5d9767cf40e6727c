#pragma once

#include "platform/ReceiptPrinterPort.h"

#include <QString>

namespace quellix {

// The receipt printer answered by a file: every write is appended to it as
// it came, so a test or the demo can see what the drawer was sent. An empty
// file name keeps the bytes in memory only; FailWith scripts a printer that
// cannot be opened.
class SimulatedReceiptPrinterPort : public ReceiptPrinterPort
{
public:
    explicit SimulatedReceiptPrinterPort(QString fileName = QString()) : m_fileName(std::move(fileName)) {}

    void WriteRaw(const QByteArray &bytes) override;

    QByteArray Written;      // every byte written during the run
    QString FailWith;        // when not empty, WriteRaw raises this cause

private:
    QString m_fileName;
};

} // namespace quellix
