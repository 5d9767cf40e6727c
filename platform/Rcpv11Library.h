#pragma once

#include <QByteArray>
#include <QRecursiveMutex>

namespace quellix {

// The rewritable visual-card printer's library, the part its RF card module
// uses. The printer and the card module share one connection: whoever calls
// holds ConnectionLock() for the whole sequence, so their calls never overlap.
class Rcpv11Library
{
public:
    virtual ~Rcpv11Library() = default;
    // A connection handle, above 0 when opened.
    virtual int CommOpen(int port, int baud) = 0;
    virtual int CommClose(int handle) = 0;
    // 2 = a card is in place.
    virtual int StatusDemand(int handle) = 0;
    // 0 = done; any other value is the error number.
    virtual int RfidCardRequestAndReadData(int handle, int block, int keyType, const QByteArray &key, QByteArray &data) = 0;
    virtual int RfidCardRequestAndWriteData(int handle, int block, int keyType, const QByteArray &key,
                                            const QByteArray &data) = 0;
    virtual int RCPCardOut(int handle) = 0;

    QRecursiveMutex &ConnectionLock() { return m_connectionLock; }

private:
    QRecursiveMutex m_connectionLock;
};

} // namespace quellix
