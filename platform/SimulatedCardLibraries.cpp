/*
 * Answers the calls of three card libraries from a simulated RF field and turns its results into
 * the codes of each library. The libraries differ in how a key reaches the field: one remembers
 * the last key loaded, one takes a key with each read or write, and one wants a key loaded into a
 * slot and its sector authenticated first. The printer calls also drive an attached visual card.
 */
#include "SimulatedCardLibraries.h"

#include "platform/VisualCardSimulator.h"

namespace quellix {

namespace {

// A trailer the way the readers write it: key A, the transport access
// bytes, key B six bytes 0xFF.
QByteArray trailerOf(const QByteArray &keyA)
{
    // 6 bytes of key A, 4 access bytes and 6 bytes of key B make a 16-byte block.
    return keyA + QByteArray::fromHex("FF078069") + QByteArray(6, '\xFF');
}

} // namespace

int SimulatedWsrLibrary::ws_getCardNo_DWORD(int, quint32 &serial)
{
    return m_field.CardInField(serial) ? 0 : -1;
}

int SimulatedWsrLibrary::ws_loadKey(int, const QByteArray &key)
{
    // A key of the wrong length is refused and the key loaded before stays in use.
    if (key.size() != 6)
        return -1;
    m_key = key;
    return 0;
}

int SimulatedWsrLibrary::ws_readBlock(int, int block, QByteArray &data)
{
    return m_field.ReadBlock(block, m_key, data);
}

int SimulatedWsrLibrary::ws_writeBlock(int, int block, const QByteArray &data)
{
    return m_field.WriteBlock(block, m_key, data);
}

int SimulatedWsrLibrary::ws_changeKeyA(int, int sector, const QByteArray &oldKey, const QByteArray &newKey)
{
    // The trailer is the last of a sector's four blocks, so sector 2 gives block 2 * 4 + 3 = 11.
    // The write is made with the old key, not with the one from ws_loadKey.
    return m_field.WriteBlock(sector * 4 + 3, oldKey, trailerOf(newKey));
}

int SimulatedRcpv11Library::CommOpen(int port, int)
{
    // Port 3 gives handle 103; 0 reports failure. With no visual card attached, only the port
    // number and FailOpen decide.
    return port >= 1 && !FailOpen && (!m_visual || m_visual->Plugged()) ? 100 + port : 0;
}

// An RF card at the antenna is what the RF module polls for; else where the
// visual card is. A printer whose cable is out answers nothing.
int SimulatedRcpv11Library::StatusDemand(int)
{
    if (m_visual && !m_visual->Plugged())
        return -1;
    // The order sets the priority: a card in the RF field gives 2 even while a visual card is
    // inside (1) or waiting (4).
    quint32 serial = 0;
    if (m_field.CardInField(serial))
        return 2;
    if (m_visual && m_visual->CardInside())
        return 1;
    return m_visual && m_visual->CardWaiting() ? 4 : 0;
}

int SimulatedRcpv11Library::RfidCardRequestAndReadData(int, int block, int, const QByteArray &key, QByteArray &data)
{
    // The sign is turned for this library's error numbers; 0 stays 0.
    return -m_field.ReadBlock(block, key, data);
}

int SimulatedRcpv11Library::RfidCardRequestAndWriteData(int, int block, int, const QByteArray &key,
                                                        const QByteArray &data)
{
    return -m_field.WriteBlock(block, key, data);
}

int SimulatedRcpv11Library::RCPCardOut(int)
{
    // Counted on each call, whether or not there was a card to put out.
    ++ejects;
    m_field.Remove();
    if (m_visual)
        m_visual->Eject();
    return 0;
}

int SimulatedRcpv11Library::RCPCardInputAuto(int)
{
    return m_visual && m_visual->FeedIn() ? 0 : 1;
}

int SimulatedRcpv11Library::RCPCardSingleErase(int)
{
    return m_visual && m_visual->Erase() ? 0 : 1;
}

int SimulatedRcpv11Library::RCPCleaningAuto(int)
{
    if (!m_visual)
        return 1;
    m_visual->Clean();
    return 0;
}

int SimulatedRcpv11Library::MagCardReadTrackJis(int, QByteArray &buffer)
{
    // Sized and zeroed before the checks, so a failed read also leaves 350 zero bytes rather than
    // old data.
    buffer = QByteArray(350, '\0');
    if (FailRead || !m_visual || (!m_visual->CardInside() && !m_visual->FeedIn()))
        return 1;
    static constexpr int kStart[3] = {0, 100, 200};
    // Each size reaches exactly to the next track's start, and the last to byte 350. A track of
    // 120 characters is cut to 100 and cannot run into the one after it.
    static constexpr int kSize[3] = {100, 100, 150};
    for (int t = 0; t < 3; ++t) {
        const QByteArray bytes = m_visual->Track(t + 1).toLatin1().left(kSize[t]);
        buffer.replace(kStart[t], bytes.size(), bytes);
    }
    return 0;
}

int SimulatedRcpv11Library::MagCardReadTrackIso(int handle, QByteArray &buffer)
{
    return MagCardReadTrackJis(handle, buffer);
}

int SimulatedRcpv11Library::MagCardWriteTrack_AllAuto(int, int mode, const QByteArray &buffer)
{
    // Mode and size are tested before FeedIn(), so a call refused for either does not move a
    // waiting card.
    if (mode != 1 || buffer.size() != 216 || !m_visual || (!m_visual->CardInside() && !m_visual->FeedIn()))
        return 1;
    for (int t = 0; t < 3; ++t) {
        QByteArray field = buffer.mid(69 * t, 69);
        // A field ends at its first zero byte: "AB" followed by zeros stores "AB", and a field
        // starting with zero stores an empty track.
        const int zero = field.indexOf('\0');
        if (zero >= 0)
            field.truncate(zero);
        m_visual->SetTrack(t + 1, QString::fromLatin1(field));
    }
    return 0;
}

int SimulatedRcpv11Library::PrintFaceText(int, const QString &, int x, int y, const QString &text, const QFont &font)
{
    return m_visual && m_visual->DrawText(x, y, text, font) ? 0 : 1;
}

int SimulatedMwrfLibrary::rf_card(int, int, quint32 &serial)
{
    return m_field.CardInField(serial) ? 0 : 1;
}

int SimulatedMwrfLibrary::rf_load_key(int, int slot, int sector, const QByteArray &key)
{
    if (key.size() != 6 || slot < 0 || slot > 1 || sector < 0 || sector >= MifareCardSimulator::SectorCount)
        return -1;
    // Slot 1 and sector 5 make key 105. The numbers stay distinct only while sectors are below
    // 100.
    m_slots.insert(slot * 100 + sector, key);
    return 0;
}

int SimulatedMwrfLibrary::rf_authentication(int, int slot, int sector)
{
    // The sector open so far is closed first, so a refused authentication leaves none open.
    m_openSector = -1;
    const QByteArray key = m_slots.value(slot * 100 + sector);
    if (m_field.Authenticate(sector, key) != MifareCardSimulator::Ok)
        return -1;
    m_openSector = sector;
    m_openKey = key;
    return 0;
}

int SimulatedMwrfLibrary::rf_read(int, int block, QByteArray &data)
{
    if (MifareCardSimulator::SectorOf(block) != m_openSector)
        return -2;
    return m_field.ReadBlock(block, m_openKey, data);
}

int SimulatedMwrfLibrary::rf_write(int, int block, const QByteArray &data)
{
    if (MifareCardSimulator::SectorOf(block) != m_openSector)
        return -2;
    const int r = m_field.WriteBlock(block, m_openKey, data);
    // A new trailer closes the sector until it is opened again.
    if (r == 0 && block % 4 == 3)
        m_openSector = -1;
    return r;
}

} // namespace quellix
