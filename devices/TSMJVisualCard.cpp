/*
 * Turns each printer operation into a numbered command with a text argument and runs it through
 * the control. Open merely remembers the port settings; ExecuteCommand applies them afresh for
 * each command, waits for the answer and returns a code. The private run wraps it for the simple
 * operations and turns a nonzero code into an exception carrying StatusText.
 */
#include "TSMJVisualCard.h"

#include "core/tools/Exceptions.h"
#include "platform/SmjVisualCardControl.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace quellix {

// Maps a speed to the control's own code, so 9600 becomes 2. The codes do not follow the speeds in
// order, and an unlisted speed gives 0.
int TSMJVisualCard::BaudRateCode(int baudRate)
{
    switch (baudRate) {
    case 2400: return 4;
    case 4800: return 3;
    case 9600: return 2;
    case 19200: return 1;
    case 38400: return 5;
    default: return 0;
    }
}

int TSMJVisualCard::ByteSizeCode(int byteSize)
{
    return byteSize == 8 ? 1 : byteSize == 7 ? 2 : 0;
}

QString TSMJVisualCard::StatusText(int code)
{
    QString text;
    switch (code) {
    // Success returns at once, without the code that the other texts get at their end.
    case 0: return QStringLiteral("操作成功.");
    case 1: text = QStringLiteral("通讯关闭."); break;
    case 2: text = QStringLiteral("通讯状态很好."); break;
    case 3: text = QStringLiteral("通讯正忙."); break;
    case 4: text = QStringLiteral("报告一个错误, 应用必须重新获得通讯."); break;
    case 5:
    case 106: text = QStringLiteral("清除与设备的通讯."); break;
    case 6:
    case 107: text = QStringLiteral("与设备通讯超时."); break;
    case 101: text = QStringLiteral("试图访问已关闭的通讯装置."); break;
    case 102: text = QStringLiteral("试图访问没有声明的装置."); break;
    case 103: text = QStringLiteral("试图用设备执行一个非法的或不支持的操作或使用了一个无效的参数值."); break;
    case 104: text = QStringLiteral("装置不能通讯."); break;
    case 105:
    case 110: text = QStringLiteral("设备不能连接到系统."); break;
    case 108: text = QStringLiteral("设备通讯正忙."); break;
    case 109: text = QStringLiteral("不能与设备通讯."); break;
    default: text = QStringLiteral("未知错误."); break;
    }
    // The number keeps codes with a shared text apart: 6 and 107 read alike up to it. The -1 of
    // ExecuteCommand gets the unknown-error text with -1 behind it.
    return text + QStringLiteral("返回值=") + QString::number(code);
}

bool TSMJVisualCard::Open(int port, int baudRate, int byteSize, int parityIndex)
{
    m_port = port;
    m_baudRate = baudRate;
    m_baudCode = BaudRateCode(baudRate);
    m_byteSize = byteSize;
    m_byteSizeCode = ByteSizeCode(byteSize);
    m_parity = parityIndex;
    // No port is touched here, so true does not mean a printer answered; wrong settings first show
    // when a command runs.
    m_opened = true;
    return true;
}

int TSMJVisualCard::ExecuteCommand(int command, const QString &data, QString &reply)
{
    if (!m_opened)
        throw Exception(QStringLiteral("未初始化"));
    // Claiming is tried only on an open port, and the command is sent only on a claimed device;
    // the first nonzero code is the one returned.
    int result = m_control.OpenPort(m_port, m_baudCode, m_byteSizeCode, m_parity);
    if (result == 0)
        result = m_control.ClaimDevice(TimeOut);
    if (result == 0) {
        // The answer is set aside, since it counts only if the checks after the wait find no
        // fault.
        const int answer = m_control.DirectIO(command, data, TimeOut, DsrCheck);
        // The control keeps State 3 while the command runs; the wait is
        // bounded a little beyond the control's own time-out so a control
        // that never finishes cannot hang the counter.
        QDeadlineTimer deadline(TimeOut + 2000);
        // Events are processed during the wait, so other handlers of the program can run in the
        // middle of a command. With a TimeOut of 8000 the wait ends after about 10 seconds.
        while (m_control.State() == 3 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // A communication error outranks everything, then a Status other than 32 gives -1, and
        // only then does the command's own answer count.
        if (m_control.CommunicationResult() != 0)
            result = m_control.CommunicationResult();
        else if (m_control.Status() != 32)
            result = -1;
        else
            result = answer;
        if (result == 0)
            reply = m_control.RxString();
    }
    // Reached after failures too, so the next command can open the port again. The device is
    // released before its port is closed.
    m_control.ClearOutput();
    if (m_control.Claimed())
        m_control.ReleaseDevice();
    m_control.ClosePort();
    return result;
}

void TSMJVisualCard::run(int command, const QString &data, QString *reply)
{
    QString text;
    const int result = ExecuteCommand(command, data, text);
    if (result != 0)
        throw Exception(StatusText(result));
    // On failure the exception has already left, so the caller's reply stays unchanged.
    if (reply)
        *reply = text;
}

QString TSMJVisualCard::ReadTrack(int track)
{
    QString reply;
    // Any track other than 1 or 2 is read with command 35.
    run(track == 1 ? 33 : track == 2 ? 34 : 35, QString(), &reply);
    return reply;
}

bool TSMJVisualCard::WriteTracks(int mask, const QString &text)
{
    if (!m_opened)
        throw Exception(QStringLiteral("未初始化"));
    // Mask bits 1, 2 and 4 select tracks 1, 2 and 3, all loaded with the same text. A mask of 5
    // sends 56 and 58, then 49 with "5".
    QString ignored;
    // Only the commit decides; the per-track commands just load the text.
    if (mask & 1)
        ExecuteCommand(56, text, ignored);
    if (mask & 2)
        ExecuteCommand(57, text, ignored);
    if (mask & 4)
        ExecuteCommand(58, text, ignored);
    run(49, QString::number(mask));
    return true;
}

// These return true or throw; a failure never comes back as false.
bool TSMJVisualCard::EndCommand() { run(95); return true; }
bool TSMJVisualCard::CardIn() { run(81); return true; }
bool TSMJVisualCard::CardOut() { run(80, QStringLiteral("1")); return true; }
bool TSMJVisualCard::EraseCard() { run(72, QStringLiteral("1")); return true; }
bool TSMJVisualCard::CleanHead() { run(82); return true; }

bool TSMJVisualCard::PrintText(int x, int y, const QString &text)
{
    // The text is filled in last, so a "%1" inside it is printed as it stands. At 8, 25 the text
    // "A" is sent as "8,25,A".
    run(84, QStringLiteral("%1,%2,%3").arg(x).arg(y).arg(text));
    return true;
}

} // namespace quellix
