/*
 * Carries out the Mifare base class's device steps through WsrLibrary. The port number serves as
 * the handle in every call, and a negative result from a read or key load means failure. The key
 * is loaded into the reader as a step of its own, so prepareRead or prepareWrite has to run before
 * the block calls that rely on it.
 */
#include "Tdm_ICCardMachine_MifareOne.h"

#include "MifareCardLayout.h"

#include "core/tools/Exceptions.h"
#include "platform/WsrLibrary.h"

namespace quellix {

using namespace MifareCardLayout;

Tdm_ICCardMachine_MifareOne::Tdm_ICCardMachine_MifareOne(WsrLibrary &library, ICardPwdPrompt &prompt, bool runPollingThread)
    : TMifareCardMachine(300, prompt, runPollingThread), m_lib(library)
{
}

// Close is called here because closeDevice is virtual: in the base destructor this class's version
// would no longer be reached.
Tdm_ICCardMachine_MifareOne::~Tdm_ICCardMachine_MifareOne() { Close(); }

void Tdm_ICCardMachine_MifareOne::Open(const QByteArray &key, int firstSector, int sectorCount, int comPort, int baud,
                                       int, int)
{
    storeOpenArguments(key, firstSector, sectorCount, comPort, baud);
    {
        QMutexLocker guard(&lock());
        m_lib.ws_openPort(comPort);
        m_handle = comPort;
    }
    if (m_handle < 1)
        throw Exception(QStringLiteral("IC卡设备初始化失败"));
    finishOpen();
}

void Tdm_ICCardMachine_MifareOne::closeDevice()
{
    if (m_handle > 0)
        m_lib.ws_closePort(m_handle);
}

bool Tdm_ICCardMachine_MifareOne::pollCard(quint32 &serial) { return m_lib.ws_getCardNo_DWORD(m_handle, serial) >= 0; }

bool Tdm_ICCardMachine_MifareOne::testCard()
{
    QByteArray data;
    // Reads the first block of the first sector with the system key, so sector 1 means block 4; a
    // card on another key fails the test.
    return m_lib.ws_loadKey(m_handle, SystemKey()) >= 0 && m_lib.ws_readBlock(m_handle, 4 * m_firstSector, data) >= 0;
}

void Tdm_ICCardMachine_MifareOne::prepareRead()
{
    const int r = m_lib.ws_loadKey(m_handle, SystemKey());
    if (r < 0)
        throw Exception(QStringLiteral("加载密码失败 错误号: ") + QString::number(r));
}

QByteArray Tdm_ICCardMachine_MifareOne::readAreaBlock(int n)
{
    QByteArray data;
    if (m_lib.ws_readBlock(m_handle, PrimaryBlock(n), data) >= 0)
        return data;
    // The second copy is tried only when the primary block fails, and the error raised carries the
    // second read's number.
    const int r = m_lib.ws_readBlock(m_handle, CopyBlock(n), data);
    if (r < 0)
        throw Exception(QStringLiteral("读卡失败 错误号: ") + QString::number(r));
    return data;
}

void Tdm_ICCardMachine_MifareOne::prepareWrite(const QByteArray &key)
{
    // An empty key stands for the system key.
    m_lib.ws_loadKey(m_handle, key.isEmpty() ? SystemKey() : key);
}

int Tdm_ICCardMachine_MifareOne::writeCardBlock(int block, const QByteArray &data, const QByteArray &)
{
    return m_lib.ws_writeBlock(m_handle, block, data);
}

void Tdm_ICCardMachine_MifareOne::ChangeKey(const QByteArray &oldKey, const QByteArray &newKey)
{
    QMutexLocker guard(&lock());
    // The reader does not tell a refusal; a card left on its old key fails
    // at the next write instead.
    for (int sector = m_firstSector; sector < m_firstSector + m_sectorCount; ++sector)
        m_lib.ws_changeKeyA(m_handle, sector, oldKey, newKey);
}

void Tdm_ICCardMachine_MifareOne::Beep()
{
    QMutexLocker guard(&lock());
    m_lib.ws_beep(m_handle);
}

} // namespace quellix
