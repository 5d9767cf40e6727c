#pragma once

#include "TMifareCardMachine.h"

namespace quellix {

class IDeviceServices;

class Rcpv11Library;

// The RF card module inside the rewritable visual-card printer (card device
// type 5). It works on the printer's open connection when given one, and
// takes the connection's lock so its calls never cross the printer's.
class Tdm_ICCardMachine_RCP1009 : public TMifareCardMachine
{
public:
    Tdm_ICCardMachine_RCP1009(Rcpv11Library &library, ICardPwdPrompt &prompt, bool runPollingThread = true);
    ~Tdm_ICCardMachine_RCP1009() override;

    void Open(int handle, const QByteArray &key, int firstSector, int sectorCount, int comPort, int baud,
              int dataBits, int stopBits);
    void ChangeKey(const QByteArray &oldKey, const QByteArray &newKey) override;
    void Beep() override;
    void EjectCard() override;
    bool OwnHandle() const { return m_ownHandle; }

    // The program, whose beep stands in for the printer's (start-up sets it;
    // without it the printer stays silent).
    IDeviceServices *Workstation = nullptr;

protected:
    QRecursiveMutex &lock() override;
    bool pollCard(quint32 &serial) override;
    bool testCard() override;
    void closeDevice() override;
    QByteArray readAreaBlock(int n) override;
    int writeCardBlock(int block, const QByteArray &data, const QByteArray &key) override;
    int writeSingleBlock(int block, const QByteArray &data, const QByteArray &key) override;
    bool writeFailed(int result) const override { return result != 0; }

private:
    Rcpv11Library &m_lib;
    bool m_ownHandle = false;
};

} // namespace quellix
