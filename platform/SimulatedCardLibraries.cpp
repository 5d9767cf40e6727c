#include "SimulatedCardLibraries.h"

namespace quellix {

namespace {

// A trailer the way the readers write it: key A, the transport access
// bytes, key B six bytes 0xFF.
QByteArray trailerOf(const QByteArray &keyA)
{
    return keyA + QByteArray::fromHex("FF078069") + QByteArray(6, '\xFF');
}

} // namespace

int SimulatedWsrLibrary::ws_getCardNo_DWORD(int, quint32 &serial)
{
    return m_field.CardInField(serial) ? 0 : -1;
}

int SimulatedWsrLibrary::ws_loadKey(int, const QByteArray &key)
{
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
    return m_field.WriteBlock(sector * 4 + 3, oldKey, trailerOf(newKey));
}

int SimulatedRcpv11Library::StatusDemand(int)
{
    quint32 serial = 0;
    return m_field.CardInField(serial) ? 2 : 0;
}

int SimulatedRcpv11Library::RfidCardRequestAndReadData(int, int block, int, const QByteArray &key, QByteArray &data)
{
    return -m_field.ReadBlock(block, key, data);
}

int SimulatedRcpv11Library::RfidCardRequestAndWriteData(int, int block, int, const QByteArray &key,
                                                        const QByteArray &data)
{
    return -m_field.WriteBlock(block, key, data);
}

int SimulatedRcpv11Library::RCPCardOut(int)
{
    ++ejects;
    m_field.Remove();
    return 0;
}

int SimulatedMwrfLibrary::rf_card(int, int, quint32 &serial)
{
    return m_field.CardInField(serial) ? 0 : 1;
}

int SimulatedMwrfLibrary::rf_load_key(int, int slot, int sector, const QByteArray &key)
{
    if (key.size() != 6 || slot < 0 || slot > 1 || sector < 0 || sector >= MifareCardSimulator::SectorCount)
        return -1;
    m_slots.insert(slot * 100 + sector, key);
    return 0;
}

int SimulatedMwrfLibrary::rf_authentication(int, int slot, int sector)
{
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
