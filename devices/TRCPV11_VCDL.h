#pragma once

#include <QByteArray>
#include <QString>

namespace quellix {

class Rcpv11Library;

// The rewritable visual-card printer on its serial connection: feeding,
// ejecting, erasing, cleaning, the magnetic stripe and the printed face. Its
// RF card module polls the same connection from a worker thread, so every
// library call here holds the connection's lock.
class TRCPV11_VCDL
{
public:
    explicit TRCPV11_VCDL(Rcpv11Library &library) : m_lib(library) {}
    ~TRCPV11_VCDL();
    TRCPV11_VCDL(const TRCPV11_VCDL &) = delete;
    TRCPV11_VCDL &operator=(const TRCPV11_VCDL &) = delete;

    bool Open(int port, int baud);
    void Close();
    int GetStatus(QString &text);
    bool CardIn();
    bool CardOut();
    bool EraseCard();
    bool CleanHead();
    QString ReadCardNumber(bool jis);
    bool WriteCardNumber(const QString &number);
    // Prints one line of the face at (x, y) in the configured printer and font.
    bool PrintText(int x, int y, const QString &text);

    static QString StatusText(int code);
    // The 216-byte stripe buffer of three tracks, each cut to 69 bytes.
    static QByteArray WriteBuffer(const QString &track1, const QString &track2 = {}, const QString &track3 = {});
    // The first non-empty track of a 350-byte read buffer.
    static QString FirstTrack(const QByteArray &buffer);

    quint32 Handle() const { return m_handle; }
    bool Opened() const { return m_opened; }

    QString PrinterName = QStringLiteral("RDPrinter1.1");
    int PrintMode = 1;
    int PrintOriginY = 0;
    int PrintOriginX = 0;
    QString FontName = QStringLiteral("黑体");
    int FontSize = 10;

private:
    void checkOpened() const;

    Rcpv11Library &m_lib;
    quint32 m_handle = 0;
    bool m_opened = false;
    int m_baud = 0;
    int m_port = 0;
};

} // namespace quellix
