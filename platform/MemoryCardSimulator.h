#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>

namespace quellix {

// Contact memory cards (SLE4442 with 256 bytes and a 3-byte security code,
// SLE4428 with 1024 bytes and a 2-byte code) kept as files under the home,
// and the one slot of a contact reader in which at most one of them lies.
// The simulated card machines work on it. Like a real card, memory can be
// written and the code changed only after the code was presented in the
// same power-on; every wrong presentation uses up one of three tries, and a
// card without tries left is locked for good.
class MemoryCardSimulator
{
public:
    enum Kind { SLE4442 = 2, SLE4428 = 3 };
    static constexpr int Tries = 3;

    MemoryCardSimulator();
    explicit MemoryCardSimulator(QString folder);
    MemoryCardSimulator(const MemoryCardSimulator &) = delete;
    MemoryCardSimulator &operator=(const MemoryCardSimulator &) = delete;

    const QString &folder() const { return m_folder; }

    // A blank card: 0xFF everywhere and the code all 0xFF.
    void CreateBlankCard(const QString &name, Kind kind = SLE4442);
    // Puts the card into the slot (replacing any other) or empties it.
    void Insert(const QString &name);
    void Remove();
    // The card in the slot ('' when none).
    QString CardInSlot() const;
    // The kind of the card in the slot; 0 when none.
    int SlotKind() const;
    // The reset answer of the card in the slot (empty when none).
    QByteArray ResetAnswer() const;

    // Starts a new power-on: the code is no longer presented.
    void PowerCycle();
    // Main memory of the card in the slot; false when there is none or the
    // range lies outside it.
    bool Read(int address, int length, QByteArray &data) const;
    bool Write(int address, const QByteArray &bytes);
    // Presents the security code (its first 2 bytes on an SLE4428).
    bool PresentCode(const QByteArray &code);
    bool WriteCode(const QByteArray &code);
    // Tries left; -1 when no card is in the slot.
    int ErrorCounter() const;

    // The named card's memory, code and tries (for tests and the card tool).
    QByteArray Memory(const QString &name) const;
    QByteArray Code(const QString &name) const;
    void SetMemory(const QString &name, const QByteArray &memory);

private:
    struct Card
    {
        int kind = 0;
        int tries = 0;
        QByteArray code;
        QByteArray memory;
    };
    QString cardFile(const QString &name) const;
    QString slotFile() const;
    bool load(const QString &name, Card &card) const;
    void save(const QString &name, const Card &card) const;
    bool loadSlot(QString &name, Card &card) const;

    QString m_folder;
    mutable QMutex m_mutex;
    bool m_presented = false;
};

} // namespace quellix
