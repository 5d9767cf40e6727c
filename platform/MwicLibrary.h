#pragma once

#include <QByteArray>

namespace quellix {

// The contact memory-card reader on a serial port as its library offers it:
// a handle above 0 from auto_init; results of 0 are success unless told.
class MwicLibrary
{
public:
    virtual ~MwicLibrary() = default;
    // The device handle (above 0 when opened) for port index (COM1 = 0).
    virtual int auto_init(int portIndex, int baud) = 0;
    // status 1: a card is in the slot; a negative result or status is a failure.
    virtual int get_status(int handle, int &status) = 0;
    virtual int ic_exit(int handle) = 0;
    virtual int dv_beep(int handle, int time) = 0;
    virtual int turn_on(int handle) = 0;
    virtual int turn_off(int handle) = 0;
    virtual int chk_4442(int handle) = 0;
    virtual int chk_4428(int handle) = 0;
    // Main memory; reading fails with a negative result.
    virtual int srd_4442(int handle, int address, int length, QByteArray &data) = 0;
    virtual int srd_4428(int handle, int address, int length, QByteArray &data) = 0;
    virtual int swr_4442(int handle, int address, int length, const QByteArray &data) = 0;
    virtual int swr_4428(int handle, int address, int length, const QByteArray &data) = 0;
    // Presents / writes the security code.
    virtual int csc_4442(int handle, int length, const QByteArray &key) = 0;
    virtual int csc_4428(int handle, int length, const QByteArray &key) = 0;
    virtual int wsc_4442(int handle, int length, const QByteArray &key) = 0;
    virtual int wsc_4428(int handle, int length, const QByteArray &key) = 0;
    // The security code's tries left (0: the card is locked).
    virtual int rsct_4442(int handle, int &counter) = 0;
    virtual int rsct_4428(int handle, int &counter) = 0;
};

} // namespace quellix
