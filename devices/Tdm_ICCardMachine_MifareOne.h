/*
 * Declares the Mifare reader that supplies device calls to the shared card logic of its base
 * class.
 */
#pragma once

#include "TMifareCardMachine.h"

namespace quellix {

class WsrLibrary;

// The Mifare One reader/writer on a serial port (card device type 4).
class Tdm_ICCardMachine_MifareOne : public TMifareCardMachine
{
public:
    Tdm_ICCardMachine_MifareOne(WsrLibrary &library, ICardPwdPrompt &prompt, bool runPollingThread = true);
    ~Tdm_ICCardMachine_MifareOne() override;

    // The data and stop bits are accepted but not used.
    void Open(const QByteArray &key, int firstSector, int sectorCount, int comPort, int baud, int dataBits,
              int stopBits);
    void ChangeKey(const QByteArray &oldKey, const QByteArray &newKey) override;
    void Beep() override;

protected:
    bool pollCard(quint32 &serial) override;
    bool testCard() override;
    void closeDevice() override;
    void prepareRead() override;
    QByteArray readAreaBlock(int n) override;
    void prepareWrite(const QByteArray &key) override;
    int writeCardBlock(int block, const QByteArray &data, const QByteArray &key) override;
    // Single-block writes load their key just as area writes do.
    void prepareWriteSingle(const QByteArray &key) override { prepareWrite(key); }

private:
    // Must outlive this object, whose destructor still closes the port through it.
    WsrLibrary &m_lib;
};

} // namespace quellix
