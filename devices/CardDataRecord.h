#pragma once

#include <QByteArray>
#include <QString>

namespace quellix {

// The system's own record on a member card: a signature that tells our
// cards from others, a tag, the card number and the card sign, single-byte
// characters padded with 0xFF. Mifare-type cards carry a flag byte after it.
struct CardDataRecord
{
    static constexpr int MemoryCardLength = 42;
    static constexpr int MifareLength = 43;
    // Memory cards keep the record at this address of main memory; a blank
    // card has 0xFF in the 224 bytes from there.
    static constexpr int MemoryCardAddress = 32;
    static constexpr int MemoryCardBlankLength = 224;
    static constexpr int SignatureLength = 6;
    static constexpr int TagOffset = 6, TagLength = 4;
    static constexpr int CardNOOffset = 10, CardNOLength = 16;
    static constexpr int CardSignOffset = 26, CardSignLength = 16;
    static constexpr int FlagOffset = 42;
    static QByteArray Signature() { return QByteArrayLiteral("KVRNQX"); }

    QString Tag;
    QString CardNO;
    QString CardSign;

    // The record's bytes: 42 for memory cards, 43 (with the flag 0x01) for
    // Mifare-type cards. Texts longer than their field are cut.
    QByteArray ToBytes(bool withFlag) const;
    // The record read from a card; false (and nothing read) when the bytes
    // do not begin with the signature.
    static bool FromBytes(const QByteArray &bytes, CardDataRecord &record);
};

} // namespace quellix
