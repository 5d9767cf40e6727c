/*
 * Keeps each card in a file of its own and the name of the inserted one in a slot file, and
 * reloads them for each operation, so changes made outside this object are seen. The card
 * operations take the mutex, and the private load and save helpers rely on it being held. Whether
 * the code was presented lives only in memory: inserting, removing or power cycling clears it, and
 * Write and WriteCode demand it. Tries are saved with the card and so outlast a power cycle.
 */
#include "MemoryCardSimulator.h"

#include "core/tools/Exceptions.h"
#include "core/tools/ProgramHome.h"
#include "core/tools/ReplacingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quellix {

namespace {

// A card file: kind, tries left, the 3 code bytes, then main memory.
constexpr int kMemoryHeader = 5;

int memorySize(int kind) { return kind == MemoryCardSimulator::SLE4428 ? 1024 : 256; }
int codeSize(int kind) { return kind == MemoryCardSimulator::SLE4428 ? 2 : 3; }

QByteArray readMemoryCardFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeMemoryCardFile(const QString &path, const QByteArray &bytes)
{
    // The file is the card's memory: a full disk keeps the card as it was
    // and says so, never an empty card.
    QDir().mkpath(QFileInfo(path).absolutePath());
    ReplacingFile::Replace(path, bytes);
}

} // namespace

MemoryCardSimulator::MemoryCardSimulator() : MemoryCardSimulator(ProgramHome::file(QStringLiteral("CardSim"))) {}

MemoryCardSimulator::MemoryCardSimulator(QString folder) : m_folder(std::move(folder)) {}

QString MemoryCardSimulator::cardFile(const QString &name) const
{
    return m_folder + QLatin1Char('/') + name + QStringLiteral(".sle");
}

QString MemoryCardSimulator::slotFile() const { return m_folder + QStringLiteral("/slot"); }

bool MemoryCardSimulator::load(const QString &name, Card &card) const
{
    const QByteArray bytes = readMemoryCardFile(cardFile(name));
    // A missing, unreadable or empty file ends here too, as it reads as no bytes.
    if (bytes.size() < kMemoryHeader)
        return false;
    card.kind = quint8(bytes[0]);
    card.tries = quint8(bytes[1]);
    // The field in the file is three bytes wide, but an SLE4428 uses just the first two.
    card.code = bytes.mid(2, codeSize(card.kind));
    // Short memory is filled with 0xFF and long memory cut, so range checks can rely on the size
    // of the kind.
    card.memory = bytes.mid(kMemoryHeader).leftJustified(memorySize(card.kind), '\xFF', true);
    return true;
}

void MemoryCardSimulator::save(const QString &name, const Card &card) const
{
    QByteArray bytes;
    // Padding the code to three bytes keeps memory at offset 5 for both kinds: a blank SLE4442 is
    // 02 03 FF FF FF and 256 memory bytes, 261 in all.
    bytes.append(char(card.kind)).append(char(card.tries)).append(card.code.leftJustified(3, '\xFF', true));
    bytes.append(card.memory);
    writeMemoryCardFile(cardFile(name), bytes);
}

bool MemoryCardSimulator::loadSlot(QString &name, Card &card) const
{
    name = QString::fromUtf8(readMemoryCardFile(slotFile())).trimmed();
    return !name.isEmpty() && load(name, card);
}

void MemoryCardSimulator::CreateBlankCard(const QString &name, Kind kind)
{
    Card card;
    card.kind = kind;
    card.tries = Tries;
    card.code = QByteArray(codeSize(kind), '\xFF');
    card.memory = QByteArray(memorySize(kind), '\xFF');
    QMutexLocker lock(&m_mutex);
    save(name, card);
}

void MemoryCardSimulator::Insert(const QString &name)
{
    QMutexLocker lock(&m_mutex);
    m_presented = false;
    // The name is not checked here; one without a card file counts as an empty slot.
    writeMemoryCardFile(slotFile(), name.toUtf8());
}

void MemoryCardSimulator::Remove()
{
    QMutexLocker lock(&m_mutex);
    m_presented = false;
    writeMemoryCardFile(slotFile(), QByteArray());
}

QString MemoryCardSimulator::CardInSlot() const
{
    QMutexLocker lock(&m_mutex);
    QString name;
    Card card;
    return loadSlot(name, card) ? name : QString();
}

int MemoryCardSimulator::SlotKind() const
{
    QMutexLocker lock(&m_mutex);
    QString name;
    Card card;
    return loadSlot(name, card) ? card.kind : 0;
}

QByteArray MemoryCardSimulator::ResetAnswer() const
{
    // SlotKind takes the mutex, which is not recursive, so it must not be held here.
    switch (SlotKind()) {
    case SLE4442: return QByteArray::fromHex("A2131091");
    case SLE4428: return QByteArray::fromHex("92231051");
    default: return {};
    }
}

void MemoryCardSimulator::PowerCycle()
{
    QMutexLocker lock(&m_mutex);
    m_presented = false;
}

bool MemoryCardSimulator::Read(int address, int length, QByteArray &data) const
{
    QMutexLocker lock(&m_mutex);
    QString name;
    Card card;
    // The end may equal the size: on 256 bytes, address 250 takes length 6 but not 7.
    if (!loadSlot(name, card) || address < 0 || length < 0 || address + length > card.memory.size())
        return false;
    data = card.memory.mid(address, length);
    return true;
}

bool MemoryCardSimulator::Write(int address, const QByteArray &bytes)
{
    QMutexLocker lock(&m_mutex);
    QString name;
    Card card;
    if (!loadSlot(name, card) || !m_presented || address < 0 || address + bytes.size() > card.memory.size())
        return false;
    card.memory.replace(address, bytes.size(), bytes);
    save(name, card);
    return true;
}

bool MemoryCardSimulator::PresentCode(const QByteArray &code)
{
    QMutexLocker lock(&m_mutex);
    QString name;
    Card card;
    // A locked card refuses even the right code, and no try is counted.
    if (!loadSlot(name, card) || card.tries <= 0)
        return false;
    // A code that is too short fails the comparison and costs a try; extra bytes are ignored.
    m_presented = code.left(card.code.size()) == card.code;
    // From 3 tries, two wrong codes leave 1, and a right one then restores 3.
    card.tries = m_presented ? Tries : card.tries - 1;
    save(name, card);
    return m_presented;
}

bool MemoryCardSimulator::WriteCode(const QByteArray &code)
{
    QMutexLocker lock(&m_mutex);
    QString name;
    Card card;
    if (!loadSlot(name, card) || !m_presented || code.size() < card.code.size())
        return false;
    // The presentation stays valid, so more writes can follow without presenting the new code.
    card.code = code.left(card.code.size());
    save(name, card);
    return true;
}

int MemoryCardSimulator::ErrorCounter() const
{
    QMutexLocker lock(&m_mutex);
    QString name;
    Card card;
    return loadSlot(name, card) ? card.tries : -1;
}

QByteArray MemoryCardSimulator::Memory(const QString &name) const
{
    QMutexLocker lock(&m_mutex);
    Card card;
    return load(name, card) ? card.memory : QByteArray();
}

QByteArray MemoryCardSimulator::Code(const QString &name) const
{
    QMutexLocker lock(&m_mutex);
    Card card;
    return load(name, card) ? card.code : QByteArray();
}

void MemoryCardSimulator::SetMemory(const QString &name, const QByteArray &memory)
{
    QMutexLocker lock(&m_mutex);
    Card card;
    if (!load(name, card))
        return;
    // Needs no presented code, and leaves code and tries alone.
    card.memory = memory.leftJustified(card.memory.size(), '\xFF', true);
    save(name, card);
}

} // namespace quellix
