#pragma once

#include "platform/MifareCardSimulator.h"
#include "platform/MwrfLibrary.h"
#include "platform/Rcpv11Library.h"
#include "platform/WsrLibrary.h"

#include <QHash>

namespace quellix { class VisualCardSimulator; }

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

    // Atomic, so another thread may read the count while calls are running.
    std::atomic<int> beeps{0};

private:
    // Held by reference, so the field must outlive this object.
    MifareCardSimulator &m_field;
    // The key last accepted by ws_loadKey, used by ws_readBlock and ws_writeBlock. ws_changeKeyA
    // does not update it: after a key change the new key has to be loaded before the sector is
    // used with it.
    QByteArray m_key;
};

class SimulatedRcpv11Library : public Rcpv11Library
{
public:
    explicit SimulatedRcpv11Library(MifareCardSimulator &field) : m_field(field) {}
    int CommOpen(int port, int baudRate) override;
    int CommClose(int) override { return 0; }
    int StatusDemand(int handle) override;
    int RfidCardRequestAndReadData(int handle, int block, int keyType, const QByteArray &key, QByteArray &data) override;
    int RfidCardRequestAndWriteData(int handle, int block, int keyType, const QByteArray &key,
                                    const QByteArray &data) override;
    // The card leaves the printer.
    int RCPCardOut(int handle) override;
    // The printer's own calls work on the visual card attached here; without
    // one they fail.
    void AttachVisualCard(VisualCardSimulator *card) { m_visual = card; }
    int RCPCardInputAuto(int handle) override;
    int RCPCardSingleErase(int handle) override;
    int RCPCleaningAuto(int handle) override;
    int MagCardReadTrackJis(int handle, QByteArray &buffer) override;
    int MagCardReadTrackIso(int handle, QByteArray &buffer) override;
    int MagCardWriteTrack_AllAuto(int handle, int mode, const QByteArray &buffer) override;
    int PrintFaceText(int handle, const QString &printer, int x, int y, const QString &text,
                      const QFont &font) override;

    std::atomic<int> ejects{0};
    // Scripted failures: CommOpen answers 0, a stripe read fails.
    bool FailOpen = false;
    // Affects the JIS and the ISO read alike, since the second calls the first; stripe writes do
    // not look at it.
    bool FailRead = false;

private:
    MifareCardSimulator &m_field;
    // Not owned. While it is null the RF calls still work on the field.
    VisualCardSimulator *m_visual = nullptr;
};

// Keeps the reader's order of calls: rf_load_key fills a slot, rf_authentication opens one sector
// with it, and rf_read and rf_write then accept blocks of that sector only.
class SimulatedMwrfLibrary : public MwrfLibrary
{
public:
    explicit SimulatedMwrfLibrary(MifareCardSimulator &field) : m_field(field) {}
    // Port 0 is valid here and gives handle 200, unlike the two libraries above, which start at
    // port 1.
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
    // -1 while no sector is open.
    int m_openSector = -1;
    // Taken from the slot at authentication, so loading another key into that slot does not change
    // the access already open.
    QByteArray m_openKey;
};

} // namespace quellix
