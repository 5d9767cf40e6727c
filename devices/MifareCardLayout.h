#pragma once

#include <QByteArray>

namespace quellix::MifareCardLayout {

// The data area of a Mifare-type member card: 16-byte area blocks, three
// to a group; group g lies in sector 2g+1 and again, as a copy, in sector
// 2g+2, so one damaged sector never loses the record. Sector 0 and the
// sector trailers are never part of it.
inline constexpr int BlockSize = 16;
inline constexpr int AreaBlocks = 21; // 7 groups
inline constexpr int AreaSize = AreaBlocks * BlockSize;

constexpr int PrimaryBlock(int n) { return 8 * (n / 3) + 4 + n % 3; }
constexpr int CopyBlock(int n) { return 8 * (n / 3) + 8 + n % 3; }
// The card block of area block n when a card is cleared sector by sector:
// block n mod 3 of sector n div 3.
constexpr int SingleBlock(int n) { return 4 * (n / 3) + n % 3; }
constexpr int TrailerBlock(int sector) { return 4 * sector + 3; }
constexpr int SectorOf(int block) { return block / 4; }

// A sector trailer with the given key A, the transport access bytes and key
// B six bytes 0xFF.
inline QByteArray Trailer(const QByteArray &keyA)
{
    return keyA.left(6) + QByteArray::fromHex("FF078069") + QByteArray(6, '\xFF');
}

inline QByteArray FactoryKey() { return QByteArray(6, '\xFF'); }

} // namespace quellix::MifareCardLayout
