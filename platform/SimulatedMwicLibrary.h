/*
 * Turns the reader library's calls into operations on one MemoryCardSimulator. auto_init gives out
 * the handle the card calls then take. The two card families share one path: each 4428 read,
 * write, key or counter call forwards to its 4442 twin, and only the chk calls name a kind. A
 * change to a 4442 method therefore changes the 4428 one too.
 */
#pragma once

#include "platform/MemoryCardSimulator.h"
#include "platform/MwicLibrary.h"

#include <atomic>

namespace quellix {

// The contact reader's library answered by the simulated slot: what a real
// reader would do with the memory card in it. Beeps are counted.
class SimulatedMwicLibrary : public MwicLibrary
{
public:
    explicit SimulatedMwicLibrary(MemoryCardSimulator &slot) : m_slot(slot) {}
    // The handle is 300 plus the port, so port 0 gives 300 and port 2 gives 302. A negative port
    // or an unplugged reader gives -1.
    int auto_init(int portIndex, int) override { return portIndex >= 0 && Connected ? 300 + portIndex : -1; }
    int get_status(int handle, int &status) override;
    int ic_exit(int) override { return 0; }
    int dv_beep(int, int) override { ++beeps; return 0; }
    int turn_on(int handle) override;
    int turn_off(int handle) override;
    int chk_4442(int handle) override { return checkKind(handle, MemoryCardSimulator::SLE4442); }
    int chk_4428(int handle) override { return checkKind(handle, MemoryCardSimulator::SLE4428); }
    int srd_4442(int handle, int address, int length, QByteArray &data) override;
    int srd_4428(int handle, int address, int length, QByteArray &data) override { return srd_4442(handle, address, length, data); }
    int swr_4442(int handle, int address, int length, const QByteArray &data) override;
    int swr_4428(int handle, int address, int length, const QByteArray &data) override { return swr_4442(handle, address, length, data); }
    int csc_4442(int handle, int length, const QByteArray &key) override;
    int csc_4428(int handle, int length, const QByteArray &key) override { return csc_4442(handle, length, key); }
    int wsc_4442(int handle, int length, const QByteArray &key) override;
    int wsc_4428(int handle, int length, const QByteArray &key) override { return wsc_4442(handle, length, key); }
    int rsct_4442(int handle, int &counter) override;
    int rsct_4428(int handle, int &counter) override { return rsct_4442(handle, counter); }

    // A reader that is not plugged in refuses auto_init.
    bool Connected = true;
    // Atomic, so a count read on one thread while dv_beep runs on another is no data race.
    std::atomic<int> beeps{0};

private:
    int checkKind(int handle, int kind) const;

    // Held by reference, so the slot must outlive this library.
    MemoryCardSimulator &m_slot;
};

} // namespace quellix
