#pragma once

#include "CardPasswordCapture.h"
#include "TCardMachine.h"

#include <QObject>
#include <QRecursiveMutex>
#include <QTimer>

#include <atomic>
#include <thread>

namespace quellix {

class MwicLibrary;

// The contact reader of SLE4442 and SLE4428 memory cards on a serial port
// (card device type 3), driven through its library: a status thread watches
// the slot, the GUI thread checks a new card's type and beeps (once for a
// good card, twice for a wrong one), and every library call is made under
// the module's lock.
class Tdm_ICCardMachine_HCE201 : public QObject, public TCardMachine
{
public:
    // Without a status thread a test drives PollOnce itself.
    Tdm_ICCardMachine_HCE201(MwicLibrary &library, ICardPwdPrompt &prompt, bool runStatusThread = true);
    ~Tdm_ICCardMachine_HCE201() override;
    Tdm_ICCardMachine_HCE201(const Tdm_ICCardMachine_HCE201 &) = delete;
    Tdm_ICCardMachine_HCE201 &operator=(const Tdm_ICCardMachine_HCE201 &) = delete;

    // Raises "IC卡设备初始化失败" when the reader does not answer.
    void Open(const QByteArray &key, int comPort, int baud, int dataBits, int stopBits, int cardType);
    void Close();
    bool Opened() const { return m_opened; }
    // One cycle of the status thread.
    void PollOnce();

    bool CardIn() const override { return m_cardIn; }
    bool CardOK() const override { return m_cardOK; }
    // The module's lock serialises the reader; there is no polling to pause.
    void PausePolling() override {}
    void ResumePolling() override {}
    QByteArray ReadData(int address, int length) override;
    void WriteData(int address, const QByteArray &bytes, const QByteArray &key = {}) override;
    void ChangeKey(const QByteArray &verifyKey, const QByteArray &newKey);
    void ChangeKeyToSystem(const QByteArray &verifyKey) override { ChangeKey(verifyKey, m_systemKey); }
    void VerifySystemKey() override;
    void ResumeBlankCard(const QByteArray &oldKey) override;
    void ResumeBlankCardBySysKey() override { ResumeBlankCard(m_systemKey); }
    bool ReadPassword(QString &password, int promptKind) override { return m_capture.ReadPassword(password, promptKind); }
    void Beep() override;
    void PowerOn() override;
    void PowerOff() override;

    CardPasswordCapture &Capture() { return m_capture; }

private:
    void onCardTimer();
    bool is4442() const { return m_cardType == 2; }
    bool known() const { return m_cardType == 2 || m_cardType == 3; }
    int csc(const QByteArray &key);

    MwicLibrary &m_lib;
    const bool m_runStatusThread;
    QRecursiveMutex m_lock;
    QByteArray m_systemKey;
    int m_handle = 0;
    int m_cardType = 0;
    std::atomic<bool> m_opened{false};
    std::atomic<bool> m_cardIn{false};
    std::atomic<bool> m_cardOK{false};
    std::atomic<bool> m_running{false};
    CardPasswordCapture m_capture;
    QTimer m_timer;
    std::jthread m_thread;
};

} // namespace quellix
