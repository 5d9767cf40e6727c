#pragma once

#include <QByteArray>

namespace quellix {

// The RF reader library that keeps keys in slots of the reader, per sector:
// a sector is opened with the key of a slot before its blocks are read or
// written.
class MwrfLibrary
{
public:
    virtual ~MwrfLibrary() = default;
    // A device handle; below 1 = failure.
    virtual int rf_init(int port, int baud) = 0;
    virtual int rf_exit(int handle) = 0;
    // 0 = a card answered (mode 1 while polling, 0 when waiting for a stable card).
    virtual int rf_card(int handle, int mode, quint32 &serial) = 0;
    virtual int rf_load_key(int handle, int slot, int sector, const QByteArray &key) = 0;
    // 0 = the sector is open with the slot's key; negative = refused.
    virtual int rf_authentication(int handle, int slot, int sector) = 0;
    virtual int rf_read(int handle, int block, QByteArray &data) = 0;
    virtual int rf_write(int handle, int block, const QByteArray &data) = 0;
    virtual int rf_beep(int handle, int ms) = 0;
};

} // namespace quellix
