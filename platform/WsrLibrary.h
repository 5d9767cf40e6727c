#pragma once

#include <QByteArray>

namespace quellix {

// The Mifare One reader on a serial port as its library offers it: the port
// number is the handle; results below 0 are failures.
class WsrLibrary
{
public:
    virtual ~WsrLibrary() = default;
    virtual int ws_openPort(int port) = 0;
    virtual int ws_closePort(int port) = 0;
    virtual int ws_getCardNo_DWORD(int port, quint32 &serial) = 0;
    virtual int ws_beep(int port) = 0;
    // The key of the block operations that follow.
    virtual int ws_loadKey(int port, const QByteArray &key) = 0;
    virtual int ws_readBlock(int port, int block, QByteArray &data) = 0;
    virtual int ws_writeBlock(int port, int block, const QByteArray &data) = 0;
    virtual int ws_changeKeyA(int port, int sector, const QByteArray &oldKey, const QByteArray &newKey) = 0;
};

} // namespace quellix
