#pragma once

#include <QString>

namespace quellix {

class SmjVisualCardControl;

// The SMJ visual-card printer behind its control. Every operation is one
// numbered command, each a full cycle of opening, claiming, releasing and
// closing the port, so nothing holds the port between commands.
class TSMJVisualCard
{
public:
    explicit TSMJVisualCard(SmjVisualCardControl &control) : m_control(control) {}
    TSMJVisualCard(const TSMJVisualCard &) = delete;
    TSMJVisualCard &operator=(const TSMJVisualCard &) = delete;

    bool Open(int port, int baudRate, int byteSize, int parityIndex);
    int ExecuteCommand(int command, const QString &data, QString &reply);
    QString ReadTrack(int track);
    bool WriteTracks(int mask, const QString &text);
    bool EndCommand();
    bool CardIn();
    bool CardOut();
    bool EraseCard();
    bool CleanHead();
    // Prints one line of the face at (x, y) dots.
    bool PrintText(int x, int y, const QString &text);

    static QString StatusText(int code);
    static int BaudRateCode(int baudRate);
    static int ByteSizeCode(int byteSize);

    int TimeOut = 8000;
    bool DsrCheck = true;
    int PrintMode = 0;
    int PrintOriginX = 8;
    int PrintOriginY = 25;
    int PrintRowHeight = 30;

private:
    void run(int command, const QString &data = {}, QString *reply = nullptr);

    SmjVisualCardControl &m_control;
    bool m_opened = false;
    int m_port = 1;
    int m_baudRate = 0;
    int m_baudCode = 0;
    int m_byteSize = 0;
    int m_byteSizeCode = 0;
    int m_parity = 0;
};

} // namespace quellix
