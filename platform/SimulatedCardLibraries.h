#pragma once

#include "platform/MifareCardSimulator.h"
#include "platform/MwrfLibrary.h"
#include "platform/Rcpv11Library.h"
#include "platform/WsrLibrary.h"

#include <QHash>

#include <atomic>

namespace quellix {

// The three RF card libraries answered by the simulated field: what a real
// reader would do with the card lying on it. Beeps are counted, not sounded.
class SimulatedWsrLibrary : public WsrLibrary
{
public:
    explicit SimulatedWsrLibrary(MifareCardSimulator &field) : m_field(field) {}
    int ws_openPort(int port) override { return port >= 1 ? 0 : -1; }
    int ws_closePort(int) override { return 0; }
    int ws_getCardNo_DWORD(int port, quint32 &serial) override;
    int ws_beep(int) override { ++beeps; return 0; }
    int ws_loadKey(int, const QByteArray &key) override;
    int ws_readBlock(int port, int block, QByteArray &data) override;
    int ws_writeBlock(int port, int block, const QByteArray &data) override;
    int ws_changeKeyA(int port, int sector, const QByteArray &oldKey, const QByteArray &newKey) override;

    std::atomic<int> beeps{0};

private:
    MifareCardSimulator &m_field;
    QByteArray m_key;
};

class SimulatedRcpv11Library : public Rcpv11Library
{
public:
    explicit SimulatedRcpv11Library(MifareCardSimulator &field) : m_field(field) {}
    int CommOpen(int port, int) override { return port >= 1 ? 100 + port : 0; }
    int CommClose(int) override { return 0; }
    int StatusDemand(int handle) override;
    int RfidCardRequestAndReadData(int handle, int block, int keyType, const QByteArray &key, QByteArray &data) override;
    int RfidCardRequestAndWriteData(int handle, int block, int keyType, const QByteArray &key,
                                    const QByteArray &data) override;
    // The card leaves the printer.
    int RCPCardOut(int handle) override;

    std::atomic<int> ejects{0};

private:
    MifareCardSimulator &m_field;
};

class SimulatedMwrfLibrary : public MwrfLibrary
{
public:
    explicit SimulatedMwrfLibrary(MifareCardSimulator &field) : m_field(field) {}
    int rf_init(int port, int) override { return port >= 0 ? 200 + port : -1; }
    int rf_exit(int) override { return 0; }
    int rf_card(int handle, int mode, quint32 &serial) override;
    int rf_load_key(int handle, int slot, int sector, const QByteArray &key) override;
    int rf_authentication(int handle, int slot, int sector) override;
    int rf_read(int handle, int block, QByteArray &data) override;
    int rf_write(int handle, int block, const QByteArray &data) override;
    int rf_beep(int, int) override { ++beeps; return 0; }

    std::atomic<int> beeps{0};

private:
    MifareCardSimulator &m_field;
    QHash<int, QByteArray> m_slots; // slot * 100 + sector -> key
    int m_openSector = -1;
    QByteArray m_openKey;
};

} // namespace quellix
