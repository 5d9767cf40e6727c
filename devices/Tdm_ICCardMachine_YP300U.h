#pragma once

#include "TMifareCardMachine.h"

namespace quellix {

class MwrfLibrary;

// The RF reader/writer whose library keeps keys in slots of the reader
// (card device type 6): slot 0 holds the system card key from Open on, slot
// 1 whatever other key an operation works with.
class Tdm_ICCardMachine_YP300U : public TMifareCardMachine
{
public:
    Tdm_ICCardMachine_YP300U(MwrfLibrary &library, ICardPwdPrompt &prompt, bool runPollingThread = true);
    ~Tdm_ICCardMachine_YP300U() override;

    void Open(const QByteArray &key, int firstSector, int sectorCount, int comPort, int baud, int dataBits,
              int stopBits);
    void ChangeKey(const QByteArray &oldKey, const QByteArray &newKey) override;
    void ResumeBlankCard(const QByteArray &oldKey) override;
    void ResumeBlankCardBySysKey() override { ResumeBlankCard(SystemKey()); }
    void Beep() override;
    void WaitCardStable(int milliseconds) override;
    // Only the sectors that hold a record of this length (and its copy) are
    // changed and restored.
    void SetRecordLength(int bytes) override;

protected:
    bool pollCard(quint32 &serial) override;
    bool testCard() override;
    void closeDevice() override;
    QByteArray readAreaBlock(int n) override;
    void prepareWrite(const QByteArray &key) override;
    int writeCardBlock(int block, const QByteArray &data, const QByteArray &key) override;
    void prepareWriteSingle(const QByteArray &key) override { prepareWrite(key); }
    int writeSingleBlock(int block, const QByteArray &data, const QByteArray &key) override;
    bool eventWaitsForResume() const override { return true; }

private:
    void loadKey(int slot, const QByteArray &key);

    MwrfLibrary &m_lib;
    int m_writeSlot = 0;
};

} // namespace quellix
