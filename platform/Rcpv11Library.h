#pragma once

#include <QByteArray>
#include <QFont>
#include <QString>
#include <QRecursiveMutex>

namespace quellix {

// The rewritable visual-card printer's library: the printer's own calls and
// those of its RF card module. The printer and the card module share one
// connection: whoever calls holds ConnectionLock() for the whole sequence, so
// their calls never overlap.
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

    // The printer: 0 = done.
    virtual int RCPCardInputAuto(int handle) = 0;
    virtual int RCPCardSingleErase(int handle) = 0;
    virtual int RCPCleaningAuto(int handle) = 0;
    // Fills the 350-byte buffer: tracks 1, 2 and 3 at 0, 100 and 200.
    virtual int MagCardReadTrackJis(int handle, QByteArray &buffer) = 0;
    virtual int MagCardReadTrackIso(int handle, QByteArray &buffer) = 0;
    // The 216-byte buffer holds tracks 1, 2 and 3 at 0, 69 and 138.
    virtual int MagCardWriteTrack_AllAuto(int handle, int mode, const QByteArray &buffer) = 0;
    // Prints one line of the card face through the named printer, its
    // top-left corner at (x, y) dots.
    virtual int PrintFaceText(int handle, const QString &printer, int x, int y, const QString &text,
                              const QFont &font) = 0;

    QRecursiveMutex &ConnectionLock() { return m_connectionLock; }

private:
    QRecursiveMutex m_connectionLock;
};

} // namespace quellix
