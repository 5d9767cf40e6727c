#pragma once

#include <QString>

namespace quellix {

// The SMJ visual-card printer's control, by what the printer module calls:
// each method answers 0 on success. A command cycle is OpenPort, ClaimDevice,
// DirectIO (then State() stays 3 while it runs), and the clean-up
// ClearOutput, ReleaseDevice (while Claimed) and ClosePort.
class SmjVisualCardControl
{
public:
    virtual ~SmjVisualCardControl() = default;
    virtual int OpenPort(int port, int baudCode, int dataBitsCode, int parity) = 0;
    virtual int ClaimDevice(int timeOut) = 0;
    virtual int DirectIO(int command, const QString &data, int timeOut, bool dsrCheck) = 0;
    virtual int ClearOutput() = 0;
    virtual int ReleaseDevice() = 0;
    virtual int ClosePort() = 0;
    virtual bool Claimed() const = 0;
    virtual int State() const = 0;
    virtual int CommunicationResult() const = 0;
    // 32 = the printer answered the command.
    virtual int Status() const = 0;
    virtual QString RxString() const = 0;
};

} // namespace quellix
