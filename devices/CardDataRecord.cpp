/*
 * Converts a card record to and from a fixed byte layout. ToBytes fills the block with 0xFF, then
 * writes the signature and three GBK texts at their offsets; FromBytes checks length and signature
 * and reads the texts back, the 0xFF filler marking where each ends.
 */
#include "CardDataRecord.h"

#include "core/tools/GbkCodec.h"

namespace quellix {

namespace {

void putText(QByteArray &bytes, int offset, int length, const QString &text)
{
    // The length counts GBK bytes, two for a Chinese character.
    const QByteArray encoded = GbkCodec::encode(text).left(length);
    bytes.replace(offset, encoded.size(), encoded);
}

// Up to the field's length or the first 0xFF, then without the control
// characters and spaces at both ends.
QString takeText(const QByteArray &bytes, int offset, int length)
{
    QByteArray field = bytes.mid(offset, length);
    // GBK text never contains 0xFF, so the first one is filler.
    const qsizetype end = field.indexOf('\xFF');
    if (end >= 0)
        field.truncate(end);
    qsizetype first = 0, last = field.size();
    while (first < last && quint8(field[first]) <= 32)
        ++first;
    while (last > first && quint8(field[last - 1]) <= 32)
        --last;
    return GbkCodec::decode(field.mid(first, last - first));
}

} // namespace

QByteArray CardDataRecord::ToBytes(bool withFlag) const
{
    QByteArray bytes(withFlag ? MifareLength : MemoryCardLength, '\xFF');
    bytes.replace(0, SignatureLength, Signature());
    putText(bytes, TagOffset, TagLength, Tag);
    putText(bytes, CardNOOffset, CardNOLength, CardNO);
    putText(bytes, CardSignOffset, CardSignLength, CardSign);
    if (withFlag)
        bytes[FlagOffset] = '\x01';
    return bytes;
}

bool CardDataRecord::FromBytes(const QByteArray &bytes, CardDataRecord &record)
{
    // Longer input passes, and on false the record stays unchanged.
    if (bytes.size() < MemoryCardLength || !bytes.startsWith(Signature()))
        return false;
    record.Tag = takeText(bytes, TagOffset, TagLength);
    record.CardNO = takeText(bytes, CardNOOffset, CardNOLength);
    record.CardSign = takeText(bytes, CardSignOffset, CardSignLength);
    return true;
}

} // namespace quellix
