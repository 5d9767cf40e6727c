/*
 * Drives an RF reader through library calls on the handle that Open obtains. Reading and the card
 * test authenticate with key slot 0, writing uses the slot chosen by prepareWrite, and ChangeKey
 * works from slot 1. Open, ChangeKey, WaitCardStable and Beep take the lock themselves; the
 * protected overrides do not.
 */
#include "Tdm_ICCardMachine_YP300U.h"

#include "MifareCardLayout.h"

#include "core/tools/Exceptions.h"
#include "platform/MwrfLibrary.h"

#include <chrono>
#include <thread>

namespace quellix {

using namespace MifareCardLayout;

namespace {
// loadKey fills a slot for this many sectors from m_firstSector on: with a first sector of 1 that
// is sectors 1 to 15.
constexpr int kSlotSectors = 15;
}

Tdm_ICCardMachine_YP300U::Tdm_ICCardMachine_YP300U(MwrfLibrary &library, ICardPwdPrompt &prompt, bool runPollingThread)
    : TMifareCardMachine(200, prompt, runPollingThread), m_lib(library)
{
}

// Close has to run here, because once this destructor has finished virtual calls no longer reach
// closeDevice of this class.
Tdm_ICCardMachine_YP300U::~Tdm_ICCardMachine_YP300U() { Close(); }

void Tdm_ICCardMachine_YP300U::loadKey(int slot, const QByteArray &key)
{
    for (int sector = m_firstSector; sector < m_firstSector + kSlotSectors; ++sector) {
        const int r = m_lib.rf_load_key(m_handle, slot, sector, key);
        if (r < 0)
            throw Exception(QStringLiteral("加载密码失败 错误号: ") + QString::number(r));
    }
}

void Tdm_ICCardMachine_YP300U::Open(const QByteArray &key, int firstSector, int sectorCount, int comPort, int baud,
                                    int, int)
{
    // Rounding down to an even count leaves equal primary and copy halves, so 5 sectors become 4.
    storeOpenArguments(key, firstSector, sectorCount / 2 * 2, comPort, baud);
    QMutexLocker guard(&lock());
    // Ports are counted from 0 here, so COM1 is passed as 0.
    m_handle = m_lib.rf_init(comPort - 1, baud);
    if (m_handle < 1)
        throw Exception(QStringLiteral("IC卡设备初始化失败"));
    loadKey(0, key);
    guard.unlock();
    finishOpen();
}

void Tdm_ICCardMachine_YP300U::SetRecordLength(int bytes)
{
    // Rounds up to sectors of three data blocks, then doubles for the copy. With 16-byte blocks,
    // 100 bytes need (100 + 47) / 48 = 3 sectors, hence 6 in total.
    m_sectorCount = 2 * ((bytes + 3 * BlockSize - 1) / (3 * BlockSize));
}

void Tdm_ICCardMachine_YP300U::closeDevice()
{
    if (m_handle > 0)
        m_lib.rf_exit(m_handle);
}

bool Tdm_ICCardMachine_YP300U::pollCard(quint32 &serial) { return m_lib.rf_card(m_handle, 1, serial) == 0; }

bool Tdm_ICCardMachine_YP300U::testCard()
{
    QByteArray data;
    return m_lib.rf_authentication(m_handle, 0, m_firstSector) >= 0 && m_lib.rf_read(m_handle, 4 * m_firstSector, data) == 0;
}

QByteArray Tdm_ICCardMachine_YP300U::readAreaBlock(int n)
{
    QByteArray data;
    // A failed authentication or read of the primary block falls through to the copy, and a
    // failure there is what raises.
    if (m_lib.rf_authentication(m_handle, 0, SectorOf(PrimaryBlock(n))) == 0
        && m_lib.rf_read(m_handle, PrimaryBlock(n), data) == 0)
        return data;
    if (m_lib.rf_authentication(m_handle, 0, SectorOf(CopyBlock(n))) != 0)
        throw Exception(QStringLiteral("读卡失败，读卡密码未通过验证"));
    const int r = m_lib.rf_read(m_handle, CopyBlock(n), data);
    if (r < 0)
        throw Exception(QStringLiteral("读卡失败 错误号: ") + QString::number(r));
    return data;
}

void Tdm_ICCardMachine_YP300U::prepareWrite(const QByteArray &key)
{
    // The chosen slot stays in force for the following writeCardBlock calls, which ignore their
    // own key argument. An empty key selects slot 0.
    m_writeSlot = 0;
    if (!key.isEmpty()) {
        loadKey(1, key);
        m_writeSlot = 1;
    }
}

int Tdm_ICCardMachine_YP300U::writeCardBlock(int block, const QByteArray &data, const QByteArray &)
{
    const int auth = m_lib.rf_authentication(m_handle, m_writeSlot, SectorOf(block));
    if (auth < 0)
        return auth;
    return m_lib.rf_write(m_handle, block, data);
}

int Tdm_ICCardMachine_YP300U::writeSingleBlock(int block, const QByteArray &data, const QByteArray &key)
{
    return writeCardBlock(block, data, key);
}

void Tdm_ICCardMachine_YP300U::ChangeKey(const QByteArray &oldKey, const QByteArray &newKey)
{
    QMutexLocker guard(&lock());
    loadKey(1, oldKey);
    for (int sector = m_firstSector; sector < m_firstSector + m_sectorCount; ++sector) {
        if (m_lib.rf_authentication(m_handle, 1, sector) < 0)
            throw Exception(QStringLiteral("IC卡检验读写卡密码失败"));
        m_lib.rf_write(m_handle, TrailerBlock(sector), Trailer(newKey));
    }
}

void Tdm_ICCardMachine_YP300U::ResumeBlankCard(const QByteArray &oldKey)
{
    WaitCardStable(1000);
    TMifareCardMachine::ResumeBlankCard(oldKey);
}

void Tdm_ICCardMachine_YP300U::WaitCardStable(int milliseconds)
{
    QMutexLocker guard(&lock());
    quint32 serial = 0;
    // The lock is held through the sleeps. A limit of 1000 gives up after the eleventh miss: ten
    // misses bring it to 0, and it takes a negative count to raise.
    while (m_lib.rf_card(m_handle, 0, serial) != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        milliseconds -= 100;
        if (milliseconds < 0)
            throw Exception(QStringLiteral("卡状态不稳定不能进行后续操作"));
    }
}

void Tdm_ICCardMachine_YP300U::Beep()
{
    QMutexLocker guard(&lock());
    m_lib.rf_beep(m_handle, 20);
}

} // namespace quellix
