#pragma once

#include "CardPasswordCapture.h"
#include "TCardMachine.h"

#include <QObject>
#include <QRecursiveMutex>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

namespace quellix {

// What the three RF readers of Mifare One member cards share: a polling
// thread that watches the field, a GUI-thread timer that tests a new card
// with the system card key and raises the card event, and the data area in
// which every block is kept twice. Each reader supplies its library's calls.
class TMifareCardMachine : public QObject, public TCardMachine
{
public:
    // Without a polling thread a test drives PollOnce itself.
    // `prompt` is the password prompt the keyboard entry shows.
    TMifareCardMachine(int pollIntervalMs, ICardPwdPrompt &prompt, bool runPollingThread = true);
    ~TMifareCardMachine() override;
    TMifareCardMachine(const TMifareCardMachine &) = delete;
    TMifareCardMachine &operator=(const TMifareCardMachine &) = delete;

    bool Opened() const { return m_opened; }
    const QByteArray &SystemKey() const { return m_systemKey; }
    int FirstSector() const { return m_firstSector; }
    int SectorCount() const { return m_sectorCount; }

    bool CardIn() const override { return m_cardIn; }
    bool CardOK() const override { return m_cardOK; }
    void PausePolling() override { m_paused = true; }
    void ResumePolling() override { m_paused = false; }
    bool Paused() const { return m_paused; }
    QByteArray ReadData(int offset, int length) override;
    void WriteData(int offset, const QByteArray &bytes, const QByteArray &key = {}) override;
    void ChangeKeyToSystem(const QByteArray &fromKey) override { ChangeKey(fromKey, m_systemKey); }
    void ResumeBlankCard(const QByteArray &oldKey) override;
    void ResumeBlankCardBySysKey() override { ResumeBlankCard(m_systemKey); }
    bool ReadPassword(QString &password, int promptKind) override;

    // Changes the keys of the module's sectors.
    virtual void ChangeKey(const QByteArray &oldKey, const QByteArray &newKey) = 0;
    // Writes each area block once, to block n mod 3 of sector n div 3 (only
    // used to clear a card).
    void WriteSingle(int offset, const QByteArray &bytes, const QByteArray &key);

    // One cycle of the polling thread: a change of the field (or a card
    // swapped between two polls) queues the card event.
    void PollOnce();
    // Stops polling and closes the device (at exit).
    void Close();

    CardPasswordCapture &Capture() { return m_capture; }

protected:
    // The key, sectors and serial settings given to Open.
    void storeOpenArguments(const QByteArray &key, int firstSector, int sectorCount, int comPort, int baud);
    // The end of every Open: polling, the keyboard capture, a beep.
    void finishOpen();

    // The library calls, made under lock().
    virtual QRecursiveMutex &lock() { return m_lock; }
    virtual bool pollCard(quint32 &serial) = 0;
    virtual bool testCard() = 0;
    virtual void closeDevice() = 0;
    // Reading: before the blocks, then one area block (primary, else copy).
    virtual void prepareRead() {}
    virtual QByteArray readAreaBlock(int n) = 0;
    // Writing one card block with the key; the result 0 or above is success.
    virtual void prepareWrite(const QByteArray &key) { (void)key; }
    virtual int writeCardBlock(int block, const QByteArray &data, const QByteArray &key) = 0;
    virtual bool writeFailed(int result) const { return result < 0; }
    virtual void prepareWriteSingle(const QByteArray &key) { (void)key; }
    virtual int writeSingleBlock(int block, const QByteArray &data, const QByteArray &key)
    {
        return writeCardBlock(block, data, key);
    }
    // The event timer raises nothing while polling is paused.
    virtual bool eventWaitsForResume() const { return false; }

    QRecursiveMutex m_lock;
    int m_handle = 0;
    int m_comPort = 0;
    int m_baud = 0;
    int m_firstSector = 1;
    int m_sectorCount = 15;

private:
    void onCardTimer();
    static void forEachAreaBlock(int offset, const QByteArray &bytes,
                                 const std::function<void(int n, const QByteArray &block)> &write);

    const int m_pollIntervalMs;
    const bool m_runPollingThread;
    QByteArray m_systemKey;
    std::atomic<bool> m_opened{false};
    std::atomic<bool> m_cardIn{false};
    std::atomic<bool> m_cardOK{false};
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_running{false};
    quint32 m_lastSerial = 0;
    CardPasswordCapture m_capture;
    QTimer m_timer;
    std::jthread m_thread;
};

} // namespace quellix
