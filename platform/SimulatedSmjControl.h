#pragma once

#include "platform/SmjVisualCardControl.h"

#include <QStringList>

namespace quellix {

class VisualCardSimulator;

// The SMJ control answered by a simulated printer. Command 84 prints one
// line, its data "x,y,text" in dots of the face. Every call is noted in
// Calls() so a test can see the command cycle; FailOpenWith, FailCommand
// and StatusAfter script a faulty printer.
class SimulatedSmjControl : public SmjVisualCardControl
{
public:
    explicit SimulatedSmjControl(VisualCardSimulator &card) : m_card(card) {}

    int OpenPort(int port, int baudCode, int dataBitsCode, int parity) override;
    int ClaimDevice(int timeOut) override;
    int DirectIO(int command, const QString &data, int timeOut, bool dsrCheck) override;
    int ClearOutput() override;
    int ReleaseDevice() override;
    int ClosePort() override;
    bool Claimed() const override { return m_claimed; }
    int State() const override { return 2; }
    int CommunicationResult() const override { return m_result; }
    int Status() const override { return m_status; }
    QString RxString() const override { return m_rx; }

    QStringList Calls;
    int FailOpenWith = 0;    // answer of OpenPort
    int FailCommand = 0;     // this command number fails with CommunicationResult 6
    int StatusAfter = 32;    // Status after a command
    // The control's results for a cable that is out and for a card that
    // never came.
    static constexpr int kNotConnected = 110;
    static constexpr int kTimedOut = 107;
    int BaudCode = -1;
    int DataBitsCode = -1;

private:
    bool run(int command, const QString &data);

    VisualCardSimulator &m_card;
    bool m_claimed = false;
    int m_result = 0;
    int m_status = 32;
    QString m_rx;
    QStringList m_pendingTracks = QStringList(3);
};

} // namespace quellix
