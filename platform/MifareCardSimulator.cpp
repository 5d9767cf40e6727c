/*
 * Models the reader's field as a file naming one card, and each card as an image file that is read
 * afresh for an operation and rewritten whole after a change. Block reads, writes and
 * authentication go through open, which finds the card and then checks block, key and damage in
 * that order, so the first obstacle decides the result. The caller holds the mutex around open,
 * and a write keeps it until the new image is stored. Damage marks live in this object, not in the
 * card file.
 */
#include "MifareCardSimulator.h"

#include "core/tools/Exceptions.h"
#include "core/tools/ProgramHome.h"
#include "core/tools/ReplacingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quellix {

namespace {

constexpr int kImageSize = MifareCardSimulator::BlockCount * MifareCardSimulator::BlockSize;

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    // The file is the card's memory: a full disk keeps the card as it was
    // and says so, never an empty card.
    QDir().mkpath(QFileInfo(path).absolutePath());
    ReplacingFile::Replace(path, bytes);
}

// The last block of each sector holds its keys: 3, 7 and so on up to 63.
bool isTrailer(int block) { return block % 4 == 3; }

} // namespace

MifareCardSimulator::MifareCardSimulator() : MifareCardSimulator(ProgramHome::file(QStringLiteral("CardSim")))
{
}

MifareCardSimulator::MifareCardSimulator(QString folder) : m_folder(std::move(folder))
{
}

QString MifareCardSimulator::cardFile(const QString &name) const { return m_folder + QLatin1Char('/') + name + QStringLiteral(".s50"); }
QString MifareCardSimulator::fieldFile() const { return m_folder + QStringLiteral("/field"); }

void MifareCardSimulator::CreateBlankCard(const QString &name, quint32 serial)
{
    QByteArray image(kImageSize, '\0');
    // Lowest byte first: serial 0x12345678 is stored as 78 56 34 12, and the check byte after it
    // is 08.
    for (int i = 0; i < 4; ++i)
        image[i] = char((serial >> (8 * i)) & 0xFF);
    image[4] = char(image[0] ^ image[1] ^ image[2] ^ image[3]);
    const QByteArray trailer = QByteArray(6, '\xFF') + QByteArray::fromHex("FF078069") + QByteArray(6, '\xFF');
    for (int sector = 0; sector < SectorCount; ++sector)
        image.replace((sector * 4 + 3) * BlockSize, BlockSize, trailer);
    QMutexLocker lock(&m_mutex);
    writeAll(cardFile(name), image);
}

void MifareCardSimulator::Present(const QString &name)
{
    QMutexLocker lock(&m_mutex);
    writeAll(fieldFile(), name.toUtf8());
}

void MifareCardSimulator::Remove()
{
    QMutexLocker lock(&m_mutex);
    writeAll(fieldFile(), QByteArray());
}

QString MifareCardSimulator::PresentCard() const
{
    // Takes no lock, because CardInField and open call this with the mutex already held and it is
    // not recursive.
    const QString name = QString::fromUtf8(readAll(fieldFile())).trimmed();
    if (name.isEmpty() || !QFile::exists(cardFile(name)))
        return {};
    return name;
}

bool MifareCardSimulator::CardInField(quint32 &serial) const
{
    QMutexLocker lock(&m_mutex);
    const QString name = PresentCard();
    const QByteArray image = name.isEmpty() ? QByteArray() : readAll(cardFile(name));
    // A missing card and a file of the wrong size both count as no card.
    if (image.size() != kImageSize)
        return false;
    serial = 0;
    for (int i = 0; i < 4; ++i)
        serial |= quint32(quint8(image[i])) << (8 * i);
    return true;
}

MifareCardSimulator::Result MifareCardSimulator::open(int block, const QByteArray &key, QString &name,
                                                       QByteArray &image) const
{
    name = PresentCard();
    image = name.isEmpty() ? QByteArray() : readAll(cardFile(name));
    if (image.size() != kImageSize)
        return NoCard;
    if (block < 0 || block >= BlockCount)
        return BlockFailed;
    // Key A is the first six bytes of the sector's trailer: block 5 lies in sector 1, whose
    // trailer is block 7 at byte 112.
    const int trailer = (SectorOf(block) * 4 + 3) * BlockSize;
    if (key.size() != 6 || image.mid(trailer, 6) != key)
        return KeyRefused;
    // Checked after the key, so a wrong key on a damaged block reports KeyRefused.
    if (m_failing.contains(name + QLatin1Char('/') + QString::number(block)))
        return BlockFailed;
    return Ok;
}

MifareCardSimulator::Result MifareCardSimulator::Authenticate(int sector, const QByteArray &key) const
{
    QMutexLocker lock(&m_mutex);
    QString name;
    QByteArray image;
    const Result r = open(sector * 4 + 3, key, name, image);
    // A damaged trailer still authenticates; only the key counts here.
    return r == BlockFailed ? Ok : r;
}

MifareCardSimulator::Result MifareCardSimulator::ReadBlock(int block, const QByteArray &key, QByteArray &data) const
{
    QMutexLocker lock(&m_mutex);
    QString name;
    QByteArray image;
    if (const Result r = open(block, key, name, image); r != Ok)
        return r;
    // A copy, so blanking the key below leaves the card's image as it is.
    data = image.mid(block * BlockSize, BlockSize);
    // Key A never reads back.
    if (isTrailer(block))
        data.replace(0, 6, QByteArray(6, '\0'));
    return Ok;
}

MifareCardSimulator::Result MifareCardSimulator::WriteBlock(int block, const QByteArray &key, const QByteArray &data)
{
    QMutexLocker lock(&m_mutex);
    QString name;
    QByteArray image;
    const Result r = open(block, key, name, image);
    if (r != Ok)
        return r;
    // Block 0 holds the maker's serial and cannot be written.
    if (block == 0 || data.size() != BlockSize)
        return BlockFailed;
    // A trailer written here replaces the keys at once, so the next operation in that sector needs
    // the new key A.
    image.replace(block * BlockSize, BlockSize, data);
    writeAll(cardFile(name), image);
    return Ok;
}

void MifareCardSimulator::SetBlockFailing(const QString &name, int block, bool failing)
{
    QMutexLocker lock(&m_mutex);
    // The mark goes with the card's name, so it holds when the card is taken away and presented
    // again.
    const QString id = name + QLatin1Char('/') + QString::number(block);
    if (failing)
        m_failing.insert(id);
    else
        m_failing.remove(id);
}

QByteArray MifareCardSimulator::CardImage(const QString &name) const
{
    QMutexLocker lock(&m_mutex);
    const QByteArray image = readAll(cardFile(name));
    return image.size() == kImageSize ? image : QByteArray();
}

void MifareCardSimulator::SetCardImage(const QString &name, const QByteArray &image)
{
    // Checked before storing, since a file of any other length would read as no card.
    if (image.size() != kImageSize)
        throw Exception(QStringLiteral("模拟卡内容长度不正确"));
    QMutexLocker lock(&m_mutex);
    // No key is asked, and block 0 may change too, unlike in WriteBlock.
    writeAll(cardFile(name), image);
}

} // namespace quellix
