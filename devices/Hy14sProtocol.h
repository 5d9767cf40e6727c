#pragma once

#include <QByteArray>

namespace quellix::Hy14sProtocol {

// The serial IC card machine's framing. A request is STX, every command
// byte as two upper-case hexadecimal digits, the XOR of the command bytes
// as two more, and ETX. A reply is STX, a status character ("0" success,
// "1" success with data, anything else failure), for "1" the data length,
// the data and the XOR of length and data, all hex-coded, and ETX.
inline constexpr char Stx = 0x02;
inline constexpr char Etx = 0x03;

QByteArray BuildRequest(const QByteArray &command);
// The data bytes of a reply's characters (between STX and ETX) whose status
// is "1"; raises "Data Invalid" when the check does not match or the
// characters are cut short. A length of "00" stands for 256 bytes.
QByteArray DecodeReply(const QByteArray &characters);

} // namespace quellix::Hy14sProtocol
