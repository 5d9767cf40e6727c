/*
 * Passes each printer operation to the library with the connection handle, after checking that
 * Open succeeded and while holding the connection lock. Using the printer unopened throws, whereas
 * a library call that fails comes back as false, an empty string or a status code. The two buffer
 * helpers are static and convert between track texts and the fixed byte layouts of the magnetic
 * stripe calls.
 */
#include "TRCPV11_VCDL.h"

#include "core/tools/Exceptions.h"
#include "platform/Rcpv11Library.h"

#include <QFont>
#include <QMutexLocker>

namespace quellix {

TRCPV11_VCDL::~TRCPV11_VCDL()
{
    Close();
}

bool TRCPV11_VCDL::Open(int port, int baud)
{
    QMutexLocker guard(&m_lib.ConnectionLock());
    m_opened = false;
    m_port = port;
    m_baud = baud;
    const int handle = m_lib.CommOpen(port, baud);
    // Zero stands for no connection, so zero and negative results are folded into it.
    m_handle = handle > 0 ? quint32(handle) : 0;
    m_opened = m_handle != 0;
    return m_opened;
}

void TRCPV11_VCDL::Close()
{
    if (m_handle == 0)
        return;
    QMutexLocker guard(&m_lib.ConnectionLock());
    // A failed close keeps the handle, so a later close can try again.
    if (m_lib.CommClose(int(m_handle)) == 0)
        m_handle = 0;
}

// Called at the start of the operations, before the lock is taken or the handle used.
void TRCPV11_VCDL::checkOpened() const
{
    if (!m_opened)
        throw Exception(QStringLiteral("未初始化"));
}

QString TRCPV11_VCDL::StatusText(int code)
{
    // Codes with the same meaning share a text; a code not listed, such as 3, gets the
    // unknown-error text.
    switch (code) {
    case 0: return QStringLiteral("机器正空闲待机.");
    case 1:
    case 2: return QStringLiteral("机器卡片已到位,准备打印.");
    case 4: return QStringLiteral("机器卡片已到位,准备进卡.");
    case 17: return QStringLiteral("打印机上盖打开.");
    case 33:
    case 34:
    case 35:
    case 36: return QStringLiteral("清除机器内卡片时卡住了.");
    case 49:
    case 50: return QStringLiteral("机器进卡时卡片卡住了.");
    case 65: return QStringLiteral("擦头温度过高.");
    case 66: return QStringLiteral("擦头温度过低.");
    case 67:
    case 68: return QStringLiteral("机器出卡时卡片卡住了.");
    case 97: return QStringLiteral("打印电机故障.");
    case 98: return QStringLiteral("位置电机故障.");
    case 113: return QStringLiteral("EEPROM错误.");
    case 255: return QStringLiteral("机器正忙.");
    default: return QStringLiteral("未知错误.");
    }
}

int TRCPV11_VCDL::GetStatus(QString &text)
{
    checkOpened();
    QMutexLocker guard(&m_lib.ConnectionLock());
    const int code = m_lib.StatusDemand(int(m_handle));
    text = StatusText(code);
    return code;
}

bool TRCPV11_VCDL::CardIn()
{
    checkOpened();
    QMutexLocker guard(&m_lib.ConnectionLock());
    // The library answers 0 for success, hence the comparison here and in the operations below.
    return m_lib.RCPCardInputAuto(int(m_handle)) == 0;
}

bool TRCPV11_VCDL::CardOut()
{
    checkOpened();
    QMutexLocker guard(&m_lib.ConnectionLock());
    return m_lib.RCPCardOut(int(m_handle)) == 0;
}

bool TRCPV11_VCDL::EraseCard()
{
    checkOpened();
    QMutexLocker guard(&m_lib.ConnectionLock());
    return m_lib.RCPCardSingleErase(int(m_handle)) == 0;
}

bool TRCPV11_VCDL::CleanHead()
{
    checkOpened();
    QMutexLocker guard(&m_lib.ConnectionLock());
    return m_lib.RCPCleaningAuto(int(m_handle)) == 0;
}

QString TRCPV11_VCDL::FirstTrack(const QByteArray &buffer)
{
    // Track 1 takes bytes 0 to 99, track 2 bytes 100 to 199 and track 3 bytes 200 to 349, which
    // together fill the 350-byte buffer of ReadCardNumber.
    static constexpr int kStart[3] = {0, 100, 200};
    static constexpr int kSize[3] = {100, 100, 150};
    for (int t = 0; t < 3; ++t) {
        QByteArray field = buffer.mid(kStart[t], kSize[t]);
        // Text ends at the first zero byte. A track beginning with one becomes empty and is passed
        // over, so "12345" at byte 100 is returned when byte 0 is zero.
        const int zero = field.indexOf('\0');
        if (zero >= 0)
            field.truncate(zero);
        if (!field.isEmpty())
            return QString::fromLatin1(field);
    }
    return QString();
}

QString TRCPV11_VCDL::ReadCardNumber(bool jis)
{
    checkOpened();
    // Zero-filled, so a track the library leaves alone reads as empty.
    QByteArray buffer(350, '\0');
    QMutexLocker guard(&m_lib.ConnectionLock());
    const int result = jis ? m_lib.MagCardReadTrackJis(int(m_handle), buffer)
                           : m_lib.MagCardReadTrackIso(int(m_handle), buffer);
    // The caller gets an empty string both for a failed read and for a stripe with no data.
    if (result != 0)
        return QString();
    return FirstTrack(buffer);
}

QByteArray TRCPV11_VCDL::WriteBuffer(const QString &track1, const QString &track2, const QString &track3)
{
    // Three slots of 69 bytes take 207; the last 9 bytes stay zero.
    QByteArray buffer(216, '\0');
    const QString tracks[3] = {track1, track2, track3};
    for (int t = 0; t < 3; ++t) {
        // Latin-1 gives one byte a character, so the cut is also 69 characters. The tracks start
        // at 0, 69 and 138, and replacing equal lengths keeps the buffer at 216 bytes.
        const QByteArray bytes = tracks[t].toLatin1().left(69);
        buffer.replace(69 * t, bytes.size(), bytes);
    }
    return buffer;
}

bool TRCPV11_VCDL::WriteCardNumber(const QString &number)
{
    checkOpened();
    QMutexLocker guard(&m_lib.ConnectionLock());
    // The number goes into the first track's slot; the other two stay zero-filled.
    return m_lib.MagCardWriteTrack_AllAuto(int(m_handle), 1, WriteBuffer(number)) == 0;
}

bool TRCPV11_VCDL::PrintText(int x, int y, const QString &text)
{
    checkOpened();
    // At 254 dots an inch and 72 points an inch, size 10 gives 35.28, rounded to 35 pixels. The
    // floor of 1 is needed because QFont does not accept a pixel size of 0.
    QFont font(FontName);
    // Points to dots of the face (10 a millimetre).
    font.setPixelSize(qMax(1, qRound(FontSize * 254.0 / 72.0)));
    QMutexLocker guard(&m_lib.ConnectionLock());
    return m_lib.PrintFaceText(int(m_handle), PrinterName, x, y, text, font) == 0;
}

} // namespace quellix
