#include "Tdm_ICCardMachine_RCP1009.h"
#include "core/tools/FailureLog.h"

#include "IDeviceServices.h"

#include "MifareCardLayout.h"

#include "core/tools/Exceptions.h"
#include "platform/Rcpv11Library.h"


namespace quellix {

using namespace MifareCardLayout;

Tdm_ICCardMachine_RCP1009::Tdm_ICCardMachine_RCP1009(Rcpv11Library &library, ICardPwdPrompt &prompt, bool runPollingThread)
    : TMifareCardMachine(300, prompt, runPollingThread), m_lib(library)
{
}

Tdm_ICCardMachine_RCP1009::~Tdm_ICCardMachine_RCP1009() { Close(); }

QRecursiveMutex &Tdm_ICCardMachine_RCP1009::lock() { return m_lib.ConnectionLock(); }

void Tdm_ICCardMachine_RCP1009::Open(int handle, const QByteArray &key, int firstSector, int sectorCount, int comPort,
                                     int baud, int, int)
{
    storeOpenArguments(key, firstSector, sectorCount, comPort, baud);
    {
        QMutexLocker guard(&lock());
        if (handle > 0) {
            m_handle = handle;
            m_ownHandle = false;
        } else {
            m_handle = m_lib.CommOpen(comPort, baud);
            m_ownHandle = true;
        }
    }
    if (m_handle <= 0)
        throw Exception(QStringLiteral("IC卡设备初始化失败"));
    finishOpen();
}

void Tdm_ICCardMachine_RCP1009::closeDevice()
{
    // The printer's connection is the printer module's to close.
    if (m_ownHandle && m_handle > 0)
        m_lib.CommClose(m_handle);
}

bool Tdm_ICCardMachine_RCP1009::pollCard(quint32 &serial)
{
    // No serial here: only a change of presence is seen. Status 1 reads
    // like 2 in the printer's table but is not a card in the field.
    serial = 0;
    return m_lib.StatusDemand(m_handle) == 2;
}

bool Tdm_ICCardMachine_RCP1009::testCard()
{
    QByteArray data;
    return m_lib.RfidCardRequestAndReadData(m_handle, 4 * m_firstSector, 0, SystemKey(), data) == 0;
}

QByteArray Tdm_ICCardMachine_RCP1009::readAreaBlock(int n)
{
    QByteArray data;
    if (m_lib.RfidCardRequestAndReadData(m_handle, PrimaryBlock(n), 0, SystemKey(), data) == 0)
        return data;
    const int r = m_lib.RfidCardRequestAndReadData(m_handle, CopyBlock(n), 0, SystemKey(), data);
    if (r != 0)
        throw Exception(QStringLiteral("读卡失败 错误号: ") + QString::number(r));
    return data;
}

int Tdm_ICCardMachine_RCP1009::writeCardBlock(int block, const QByteArray &data, const QByteArray &key)
{
    try {
        return m_lib.RfidCardRequestAndWriteData(m_handle, block, 0, key, data);
    } catch (const std::exception &) {
        // Answered as the device's own failure code; the caller names it.
        FailureLog::WriteCurrent(QStringLiteral("写卡失败"));
        return -1;
    }
}

int Tdm_ICCardMachine_RCP1009::writeSingleBlock(int block, const QByteArray &data, const QByteArray &key)
{
    int r = 0;
    try {
        r = m_lib.RfidCardRequestAndWriteData(m_handle, block, 0, key, data);
    } catch (...) {
        throw Exception(QStringLiteral("写卡失败"));
    }
    if (r != 0)
        throw Exception(QStringLiteral("写卡失败 错误号: ") + QString::number(r));
    return 0;
}

void Tdm_ICCardMachine_RCP1009::ChangeKey(const QByteArray &oldKey, const QByteArray &newKey)
{
    QMutexLocker guard(&lock());
    // Every sector is tried, so one refusal does not leave the rest on the
    // old key; a card left with mixed keys is told, not reported as changed.
    int failed = 0;
    for (int sector = m_firstSector; sector < m_firstSector + m_sectorCount; ++sector) {
        try {
            if (m_lib.RfidCardRequestAndWriteData(m_handle, TrailerBlock(sector), 0, oldKey, Trailer(newKey)) != 0)
                ++failed;
        } catch (const std::exception &) {
            ++failed;
        }
    }
    if (failed > 0)
        throw Exception(QStringLiteral("修改IC卡密码失败"));
}

void Tdm_ICCardMachine_RCP1009::Beep()
{
    // The printer has no beeper of its own.
    if (Workstation)
        Workstation->Beep();
}

void Tdm_ICCardMachine_RCP1009::EjectCard()
{
    QMutexLocker guard(&lock());
    if (m_handle > 0)
        m_lib.RCPCardOut(m_handle);
}

} // namespace quellix
