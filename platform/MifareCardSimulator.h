#pragma once

#include <QByteArray>
#include <QMutex>
#include <QSet>
#include <QString>

namespace quellix {

// Mifare One (S50) cards kept as files of 1024 bytes (16 sectors of 4 blocks)
// under the home, and the one field of a reader in which at most one of them
// lies. The readers' simulated libraries work on it, and the card tool lets a
// person present, take away and look at cards while the program runs; the
// field is a file too, so both see the same card.
class MifareCardSimulator
{
public:
    static constexpr int BlockSize = 16;
    static constexpr int BlockCount = 64;
    static constexpr int SectorCount = 16;

    // Results of the block operations.
    enum Result { Ok = 0, NoCard = -1, KeyRefused = -2, BlockFailed = -3 };

    // Cards and the field in `folder` (the home's CardSim by default).
    MifareCardSimulator();
    explicit MifareCardSimulator(QString folder);
    MifareCardSimulator(const MifareCardSimulator &) = delete;
    MifareCardSimulator &operator=(const MifareCardSimulator &) = delete;

    const QString &folder() const { return m_folder; }

    // A factory-fresh card: serial in block 0, zeros in the data blocks,
    // every sector trailer with key A and key B six bytes 0xFF.
    void CreateBlankCard(const QString &name, quint32 serial);
    // Puts the card into the field (replacing any other) or empties it.
    void Present(const QString &name);
    void Remove();
    // The card in the field ('' when none).
    QString PresentCard() const;

    // The serial of the card in the field; false when the field is empty.
    bool CardInField(quint32 &serial) const;
    // Whether `key` is key A of the sector of the card in the field.
    Result Authenticate(int sector, const QByteArray &key) const;
    // Block operations opened with key A of the block's sector. Writing a
    // sector trailer sets the sector's keys and access bytes.
    Result ReadBlock(int block, const QByteArray &key, QByteArray &data) const;
    Result WriteBlock(int block, const QByteArray &key, const QByteArray &data);

    // A damaged block of the named card: every read and write of it fails.
    void SetBlockFailing(const QString &name, int block, bool failing);

    // The whole image of a card (1024 bytes; empty when it does not exist).
    QByteArray CardImage(const QString &name) const;
    void SetCardImage(const QString &name, const QByteArray &image);

    static int SectorOf(int block) { return block / 4; }

private:
    QString cardFile(const QString &name) const;
    QString fieldFile() const;
    Result open(int block, const QByteArray &key, QString &name, QByteArray &image) const;

    QString m_folder;
    mutable QMutex m_mutex;
    QSet<QString> m_failing; // "name/block"
};

} // namespace quellix
