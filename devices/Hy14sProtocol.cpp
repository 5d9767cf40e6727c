/*
 * Wraps command bytes into a hex-coded request frame and unwraps the data of a reply, each
 * protected by an XOR check byte.
 */
#include "Hy14sProtocol.h"

#include "core/tools/Exceptions.h"
#include "core/tools/HexDigit.h"

namespace quellix::Hy14sProtocol {

namespace {

// Two hexadecimal digits at `at`; -1 when they are not.
int hexByteAt(const QByteArray &text, qsizetype at)
{
    if (at + 1 >= text.size())
        return -1;
    const int hi = hexDigitValue(quint8(text.at(at)));
    const int lo = hexDigitValue(quint8(text.at(at + 1)));
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

[[noreturn]] void dataInvalid() { throw Exception(QStringLiteral("Data Invalid")); }

} // namespace

// The bytes 01 A0 have the check A1, so the frame holds "01A0A1" between STX and ETX.
QByteArray BuildRequest(const QByteArray &command)
{
    quint8 check = 0;
    for (const char b : command)
        check ^= quint8(b);
    QByteArray frame(1, Stx);
    frame.append(command.toHex().toUpper());
    frame.append(QByteArray(1, char(check)).toHex().toUpper());
    frame.append(Etx);
    return frame;
}

// Character 0 is the status and is not tested here, so the caller must have seen "1". "102A1B211"
// has length 02, data A1 B2 and check 11, which is 02 xor A1 xor B2.
QByteArray DecodeReply(const QByteArray &characters)
{
    const int lengthByte = hexByteAt(characters, 1);
    if (lengthByte < 0)
        dataInvalid();
    const int length = lengthByte == 0 ? 256 : lengthByte;
    QByteArray data;
    data.reserve(length);
    quint8 check = quint8(lengthByte);
    for (int i = 0; i < length; ++i) {
        const int b = hexByteAt(characters, 3 + 2 * i);
        if (b < 0)
            dataInvalid();
        data.append(char(b));
        check ^= quint8(b);
    }
    // Missing or bad check digits give -1, which no check byte equals.
    if (hexByteAt(characters, 3 + 2 * length) != check)
        dataInvalid();
    return data;
}

} // namespace quellix::Hy14sProtocol
