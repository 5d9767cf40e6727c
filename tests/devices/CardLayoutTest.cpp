// The bytes of the card record, the data area's block arithmetic and the
// system card key, without a device.
#include "devices/CardDataRecord.h"
#include "devices/CardMachines.h"
#include "devices/MifareCardLayout.h"

#include "core/sys/Secrets.h"
#include "core/tools/Exceptions.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quellix::test {

// One card number on its way through the record: as typed, as stored in the fixed 16-byte field,
// and as read back. The last two differ from the first when the number is cut or trimmed.
struct NumberCase
{
    const char *typed;
    QByteArray bytes; // bytes 10-25 of the record
    const char *readBack;
};

TEST(CardDataRecord, NumberFieldIsPaddedCutAndTrimmed)
{
    // "8001" is filled up with twelve 0xFF bytes, and the 17th character of the third number is
    // lost without an error. Spaces are stored as typed, 5 bytes plus 11 of filling, and go only
    // on reading. An empty number is all filling and reads back empty.
    const NumberCase cases[] = {
        {"8001", QByteArray("8001") + QByteArray(12, '\xFF'), "8001"},
        {"1234567890ABCDEF", "1234567890ABCDEF", "1234567890ABCDEF"},
        {"1234567890ABCDEFG", "1234567890ABCDEF", "1234567890ABCDEF"},
        {"  77 ", QByteArray("  77 ") + QByteArray(11, '\xFF'), "77"},
        {"", QByteArray(16, '\xFF'), ""},
    };
    for (const NumberCase &c : cases) {
        CardDataRecord record;
        record.CardNO = QString::fromLatin1(c.typed);
        record.CardSign = QStringLiteral("0123456789ABCDEF");
        const QByteArray bytes = record.ToBytes(true);
        EXPECT_EQ(bytes.mid(CardDataRecord::CardNOOffset, CardDataRecord::CardNOLength), c.bytes) << c.typed;
        CardDataRecord read;
        ASSERT_TRUE(CardDataRecord::FromBytes(bytes, read));
        EXPECT_EQ(read.CardNO, QString::fromLatin1(c.readBack)) << c.typed;
        EXPECT_EQ(read.CardSign, record.CardSign);
    }
}

TEST(CardDataRecord, LayoutOfAMifareRecord)
{
    CardDataRecord record;
    record.CardNO = QStringLiteral("8001");
    // The sign has exactly 16 characters, so it fills its field and needs no filling.
    record.CardSign = QStringLiteral("0123456789ABCDEF");
    const QByteArray bytes = record.ToBytes(true);
    // The fields add up to 6 + 4 + 16 + 16 = 42 bytes, and passing true to ToBytes appends one
    // more, at index 42.
    ASSERT_EQ(bytes.size(), 43);
    EXPECT_EQ(bytes.left(6), QByteArray("KVRNQX"));
    // The program always gives an empty tag.
    EXPECT_EQ(bytes.mid(6, 4), QByteArray(4, '\xFF'));
    EXPECT_EQ(bytes.mid(26, 16), QByteArray("0123456789ABCDEF"));
    EXPECT_EQ(bytes.at(42), '\x01');
    EXPECT_EQ(record.ToBytes(false).size(), 42);
}

TEST(CardDataRecord, BytesWithoutTheSignatureAreNotOurs)
{
    CardDataRecord read;
    EXPECT_FALSE(CardDataRecord::FromBytes(QByteArray(43, '\xFF'), read));
    EXPECT_FALSE(CardDataRecord::FromBytes(QByteArray(43, '\0'), read));
    // Changing just the last of the six signature bytes is enough to have the record rejected, so
    // all six must match.
    QByteArray almost = CardDataRecord().ToBytes(true);
    almost[5] = 'Y';
    EXPECT_FALSE(CardDataRecord::FromBytes(almost, read));
}

TEST(MifareCardLayout, AreaBlocksLieInOddSectorsWithTheirCopyInTheNext)
{
    struct Case { int area, primary, copy, single; };
    // Three area blocks share a sector, so block n lies in sector 2 * (n / 3) + 1 at position n %
    // 3. For n = 20 that is sector 13, block 13 * 4 + 2 = 54, with the copy 4 blocks on at 58. The
    // single layout has no copies and skips only the trailers: 6 * 4 + 2 = 26.
    const Case cases[] = {
        {0, 4, 8, 0},   {1, 5, 9, 1},   {2, 6, 10, 2},  {3, 12, 16, 4}, {4, 13, 17, 5},
        {5, 14, 18, 6}, {6, 20, 24, 8}, {20, 54, 58, 26}, {45, 124, 128, 60}, {47, 126, 130, 62},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MifareCardLayout::PrimaryBlock(c.area), c.primary) << c.area;
        EXPECT_EQ(MifareCardLayout::CopyBlock(c.area), c.copy) << c.area;
        EXPECT_EQ(MifareCardLayout::SingleBlock(c.area), c.single) << c.area;
    }
    // No area block of a read is ever a trailer or in sector 0.
    for (int n = 0; n < MifareCardLayout::AreaBlocks; ++n) {
        for (int block : {MifareCardLayout::PrimaryBlock(n), MifareCardLayout::CopyBlock(n)}) {
            EXPECT_NE(block % 4, 3) << n;
            EXPECT_GE(block, 4) << n;
            EXPECT_LT(block, 64) << n;
        }
    }
    // 336 bytes are 21 blocks of 16. One more would put its copy at block 64, past the end of the
    // card.
    EXPECT_EQ(MifareCardLayout::AreaSize, 336);
    // Only the first six bytes come from the given key; the other ten are fixed.
    EXPECT_EQ(MifareCardLayout::Trailer(QByteArray::fromHex("A1B2C3D4E5F6")),
              QByteArray::fromHex("A1B2C3D4E5F6FF078069FFFFFFFFFFFF"));
}

TEST(SystemCardKey, TheShopsKeyIsReadAsHexadecimalPairs)
{
    QTemporaryDir dir;
    Secrets secrets(dir.filePath(QStringLiteral("secrets.ini")));
    // Upper and lower case digits mix freely. A shorter key is cut from the front of the same
    // digits, as the next check shows with 3 bytes.
    EXPECT_EQ(CardMachines::SystemCardKey(QStringLiteral("A1b2C3d4E5F6"), secrets, 6), QByteArray::fromHex("A1B2C3D4E5F6"));
    EXPECT_EQ(CardMachines::SystemCardKey(QStringLiteral("A1B2C3D4E5F6"), secrets, 3), QByteArray::fromHex("A1B2C3"));
    // The three are too short, not hexadecimal in the last digit, and not hexadecimal at all. They
    // have to raise, since a decoder that skips bad characters, as QByteArray::fromHex does, would
    // quietly yield a shorter key.
    for (const char *bad : {"A1B2C3D4E5", "A1B2C3D4E5FG", "密码"})
        EXPECT_THROW(CardMachines::SystemCardKey(QString::fromUtf8(bad), secrets, 6), Exception) << bad;
}

TEST(SystemCardKey, WithoutAShopKeyTheWorkstationKeepsARandomKeyOfItsOwn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("secrets.ini"));
    Secrets secrets(path);
    const QByteArray first = CardMachines::SystemCardKey(QString(), secrets, 6);
    ASSERT_EQ(first.size(), 6);
    // Never the factory key that opens every blank card.
    EXPECT_NE(first, QByteArray(6, '\xFF'));
    // A second Secrets on the same file must find the same key while the first object is still
    // alive, so the key has to be in the file by the time SystemCardKey returns.
    Secrets again(path);
    EXPECT_EQ(CardMachines::SystemCardKey(QString(), again, 6), first);
    EXPECT_EQ(CardMachines::SystemCardKey(QString(), again, 3), first.left(3));
    QTemporaryDir other;
    Secrets elsewhere(other.filePath(QStringLiteral("secrets.ini")));
    // Another file gets another key. With six random bytes a chance match is 1 in 2^48, so the
    // comparison is dependable.
    EXPECT_NE(CardMachines::SystemCardKey(QString(), elsewhere, 6), first);
}

} // namespace quellix::test
