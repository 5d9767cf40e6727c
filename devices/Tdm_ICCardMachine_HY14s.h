#pragma once

#include "TCardMachine.h"

#include <QObject>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class QSerialPort;

namespace quellix {

class ICardPwdPrompt;

// The serial IC card machine with a contact slot for SLE4442 memory cards,
// a PIN keypad, a display, lights and spoken prompts (card device type 1).
// One request is under way at a time: a port thread owns the serial port
// and collects the replies, a polling thread watches the slot, and a card
// coming or going reaches the GUI thread through a short timer.
class Tdm_ICCardMachine_HY14s : public QObject, public TCardMachine, public TCardMachineConsole
{
public:
    using ReplyHandler = std::function<void(const QByteArray &characters)>;
    static constexpr int DefaultReplyTimeoutMs = 5000;

    // Without a polling thread a test drives PollOnce itself. `prompt` is
    // shown while the holder types the PIN on the keypad.
    explicit Tdm_ICCardMachine_HY14s(ICardPwdPrompt &prompt, bool runPollingThread = true);
    ~Tdm_ICCardMachine_HY14s() override;
    Tdm_ICCardMachine_HY14s(const Tdm_ICCardMachine_HY14s &) = delete;
    Tdm_ICCardMachine_HY14s &operator=(const Tdm_ICCardMachine_HY14s &) = delete;

    // Resets the machine, sets the card type and starts polling; raises
    // "IC 卡机复位失败" or "设置卡类型失败".
    void Open(const QByteArray &key, int comPort, int baud, int dataBits, int stopBits, int cardType);
    void OpenPort(const QByteArray &key, const QString &portName, int baud, int dataBits, int stopBits, int cardType);
    bool Opened() const { return m_opened; }
    void SetReplyTimeout(int ms) { m_replyTimeoutMs = ms; }

    // The one path to the machine: the reply's characters between STX and
    // ETX when `wait` (empty when the exchange ended without a whole reply);
    // raises "Receive Result Failed" when nothing came in time. Without
    // waiting, `handler` (or none) takes the next reply on the port thread.
    QByteArray SendCommand(const QByteArray &command, ReplyHandler handler = {}, bool wait = true);
    // One cycle of the polling thread.
    void PollOnce();

    bool CardIn() const override { return m_cardIn; }
    bool CardOK() const override { return m_cardOK; }
    void PausePolling() override;
    void ResumePolling() override { m_pollingEnabled = true; }
    bool PollingEnabled() const { return m_pollingEnabled; }
    QByteArray ReadData(int address, int length) override;
    void WriteData(int address, const QByteArray &bytes, const QByteArray &key = {}) override;
    void ChangeKey(const QByteArray &oldKey, const QByteArray &newKey);
    void ChangeKeyToSystem(const QByteArray &fromKey) override { ChangeKey(fromKey, m_systemKey); }
    void VerifySystemKey() override;
    void ResumeBlankCard(const QByteArray &oldKey) override;
    void ResumeBlankCardBySysKey() override { ResumeBlankCard(m_systemKey); }
    // The keypad asks for passwords (ReadPin); the keyboard is not used.
    bool ReadPassword(QString &, int) override { return false; }
    void Beep() override {}
    void PowerUpCard();

    void Signal(int n) override;
    void PlayPrompt(int n) override;
    void ShowMessage(int n) override;
    void ClearDisplay() override;
    void KeypadCommand(int n) override;
    bool ReadPin(QString &pin) override;

    // Whole replies that came when nothing waited for them (a PIN typed
    // after its prompt was closed) and were dropped.
    int DroppedReplies() const { return m_droppedReplies; }

private:
    void startPort(const QString &portName, int baud, int dataBits, int stopBits);
    void stopPort();
    void postFrame(const QByteArray &frame);
    void onBytes(const QByteArray &bytes);
    void onPinReply(const QByteArray &characters);
    void requireCard() const;
    void expect(const QByteArray &reply, char status, const QString &error) const;
    void present(const QByteArray &key);

    ICardPwdPrompt &m_prompt;
    const bool m_runPollingThread;
    QByteArray m_systemKey;
    int m_cardType = 0;
    std::atomic<bool> m_opened{false};
    std::atomic<bool> m_cardIn{false};
    std::atomic<bool> m_cardOK{false};
    std::atomic<bool> m_pollingEnabled{true};
    std::atomic<bool> m_running{false};
    std::atomic<int> m_replyTimeoutMs{DefaultReplyTimeoutMs};
    std::atomic<int> m_droppedReplies{0};

    // One exchange at a time; a polling cycle holds it throughout.
    std::recursive_mutex m_lock;

    // Written by the port thread, read by the waiting thread.
    std::mutex m_replyMutex;
    std::condition_variable m_replyEvent;
    bool m_replySignalled = true;
    bool m_replyComplete = false;
    QByteArray m_replyBuffer;
    QByteArray m_reply;
    ReplyHandler m_replyHandler;

    std::mutex m_pinMutex;
    QString m_pinDigits;

    QThread m_portThread;
    QObject *m_portContext = nullptr;
    QSerialPort *m_port = nullptr;
    QTimer m_eventTimer;
    std::jthread m_pollThread;
};

} // namespace quellix
