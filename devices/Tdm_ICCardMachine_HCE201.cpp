/*
 * Drives a contact card reader for SLE4442 (type 2) and SLE4428 (type 3) memory cards through
 * MwicLibrary. After Open a background thread polls the reader; a change of card presence starts a
 * short timer on this object's own thread, whose handler powers the card, checks its chip type and
 * tells the listener. The polling thread and the card operations share one device handle, so
 * library calls are made under m_lock. Writing needs the card's code presented first, by
 * VerifySystemKey or within ResumeBlankCard.
 */
#include "Tdm_ICCardMachine_HCE201.h"
#include "core/tools/FailureLog.h"

#include "core/tools/Exceptions.h"
#include "platform/MwicLibrary.h"

#include <QMutexLocker>

#include <chrono>

namespace quellix {

Tdm_ICCardMachine_HCE201::Tdm_ICCardMachine_HCE201(MwicLibrary &library, ICardPwdPrompt &prompt, bool runStatusThread)
    : m_lib(library), m_runStatusThread(runStatusThread), m_capture(prompt)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { onCardTimer(); });
}

Tdm_ICCardMachine_HCE201::~Tdm_ICCardMachine_HCE201() { Close(); }

void Tdm_ICCardMachine_HCE201::Open(const QByteArray &key, int comPort, int baud, int, int, int cardType)
{
    // Stays false if anything below throws, and becomes true only at the very end.
    m_opened = false;
    // An SLE4428 takes a 2-byte code.
    m_systemKey = cardType == 3 ? key.left(2) : key;
    {
        QMutexLocker guard(&m_lock);
        // The library counts ports from 0, so COM3 is passed as 2.
        m_handle = m_lib.auto_init(comPort - 1, baud);
        if (m_handle <= 0)
            throw Exception(QStringLiteral("IC卡设备初始化失败"));
        int status = 0;
        if (m_lib.get_status(m_handle, status) < 0 || status < 0)
            throw Exception(QStringLiteral("IC卡设备初始化失败"));
    }
    m_cardType = cardType;
    m_running = true;
    // A thread that is still running is kept, so opening again does not start a second poller.
    if (m_runStatusThread && !m_thread.joinable()) {
        m_thread = std::jthread([this](std::stop_token stop) {
            // Each run of failing polls leaves one line in the log, not one a cycle.
            bool logged = false;
            while (!stop.stop_requested() && m_running) {
                try {
                    PollOnce();
                    logged = false;
                } catch (...) {
                    // The poll thread's edge: the reader is asked again next cycle.
                    if (!logged)
                        FailureLog::WriteCurrent(QStringLiteral("读卡器轮询失败"));
                    logged = true;
                }
                // The 300 ms pause is cut into 15 steps of 20 ms so that Close does not wait for a
                // whole pause.
                for (int waited = 0; waited < 300 && !stop.stop_requested(); waited += 20)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    m_capture.InstallKeyboardCapture();
    m_opened = true;
}

void Tdm_ICCardMachine_HCE201::Close()
{
    {
        // The guard ends before the join below: the poll thread takes the same lock, and joining
        // while holding it could wait forever. A poll that gets the lock afterwards sees handle 0
        // and returns.
        QMutexLocker guard(&m_lock);
        if (m_handle > 0)
            m_lib.ic_exit(m_handle);
        m_handle = 0;
    }
    m_running = false;
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
    m_capture.RemoveKeyboardCapture();
    m_opened = false;
}

void Tdm_ICCardMachine_HCE201::PollOnce()
{
    int status = 0;
    {
        QMutexLocker guard(&m_lock);
        // A failed query leaves m_cardIn unchanged, so a passing read error does not look like a
        // removed card.
        if (m_handle <= 0 || m_lib.get_status(m_handle, status) < 0)
            return;
    }
    const bool present = status == 1;
    // Only changes are reported: starting without a card, the states 0, 1, 1, 0 start the timer
    // twice, once for insertion and once for removal.
    if (present != m_cardIn) {
        m_cardIn = present;
        // A QTimer may only be started from its own thread, so the start is queued to this
        // object's thread.
        QMetaObject::invokeMethod(this, [this] { m_timer.start(); }, Qt::QueuedConnection);
    }
}

void Tdm_ICCardMachine_HCE201::onCardTimer()
{
    m_timer.stop();
    if (m_cardIn) {
        try {
            // Called before the guard because PowerOn takes m_lock itself. For the same reason the
            // beeps below call the library directly and not Beep.
            PowerOn();
            QMutexLocker guard(&m_lock);
            const bool ok = m_cardType == 2 ? m_lib.chk_4442(m_handle) == 0
                          : m_cardType == 3 ? m_lib.chk_4428(m_handle) == 0
                                            : false;
            m_cardOK = ok;
            // One beep for a good card, two for a wrong one.
            if (!ok) {
                m_lib.dv_beep(m_handle, 15);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            m_lib.dv_beep(m_handle, 15);
        } catch (const Exception &) {
            // The listener is not told about a card whose power-up or check raised.
            return;
        }
    }
    // Runs after the guard is released, so the handler can read or write the card at once.
    if (OnCardStatusChanged)
        OnCardStatusChanged();
}

QByteArray Tdm_ICCardMachine_HCE201::ReadData(int address, int length)
{
    // An unsupported card type yields zero bytes of the length asked for, while a failed read
    // yields an empty array; callers can tell the two apart by size.
    if (!known())
        return QByteArray(length, '\0');
    QMutexLocker guard(&m_lock);
    QByteArray data;
    const int r = is4442() ? m_lib.srd_4442(m_handle, address, length, data)
                           : m_lib.srd_4428(m_handle, address, length, data);
    return r < 0 ? QByteArray() : data;
}

// The key argument is not used. These chips accept writes only after their code was presented
// since power-up, so that has to happen before this call.
void Tdm_ICCardMachine_HCE201::WriteData(int address, const QByteArray &bytes, const QByteArray &)
{
    if (!known())
        return;
    QMutexLocker guard(&m_lock);
    const int r = is4442() ? m_lib.swr_4442(m_handle, address, int(bytes.size()), bytes)
                           : m_lib.swr_4428(m_handle, address, int(bytes.size()), bytes);
    if (r != 0)
        throw Exception(QStringLiteral("写IC卡失败"));
}

// The caller must hold m_lock. The system key's size sets the length for any key, so a 3-byte key
// given for an SLE4428 is cut to 2 bytes.
int Tdm_ICCardMachine_HCE201::csc(const QByteArray &key)
{
    const int length = int(m_systemKey.size());
    return is4442() ? m_lib.csc_4442(m_handle, length, key.left(length)) : m_lib.csc_4428(m_handle, length, key.left(length));
}

void Tdm_ICCardMachine_HCE201::VerifySystemKey()
{
    if (!known())
        return;
    QMutexLocker guard(&m_lock);
    // Reading the error counter costs no attempt, whereas a wrong code uses one up. At 0 the chip
    // refuses codes for good, so none is presented.
    int counter = 0;
    if ((is4442() ? m_lib.rsct_4442(m_handle, counter) : m_lib.rsct_4428(m_handle, counter)) != 0)
        throw Exception(QStringLiteral("IC卡状态有问题，可能没插好卡"));
    if (counter == 0)
        throw Exception(QStringLiteral("IC卡已被熔断不能继续使用"));
    if (csc(m_systemKey) != 0)
        throw Exception(QStringLiteral("检验IC卡密码失败"));
}

void Tdm_ICCardMachine_HCE201::ChangeKey(const QByteArray &verifyKey, const QByteArray &newKey)
{
    // m_cardOK keeps the verdict on the last card after it is taken out, so presence is tested as
    // well.
    if (!m_cardIn || !m_cardOK || !known())
        return;
    QMutexLocker guard(&m_lock);
    // The chip lets its code be rewritten only after the current one was accepted.
    if (csc(verifyKey) != 0)
        throw Exception(QStringLiteral("检验IC卡密码失败"));
    const int length = int(m_systemKey.size());
    if ((is4442() ? m_lib.wsc_4442(m_handle, length, newKey.left(length))
                  : m_lib.wsc_4428(m_handle, length, newKey.left(length))) != 0)
        throw Exception(QStringLiteral("修改IC卡密码失败"));
}

void Tdm_ICCardMachine_HCE201::ResumeBlankCard(const QByteArray &oldKey)
{
    if (!m_cardIn || !m_cardOK || !known())
        return;
    // The first 32 bytes are left alone. On an SLE4442, 32 + 224 reaches the end of its 256 bytes;
    // on an SLE4428, 32 + 988 stops at 1020, below the top bytes that hold the error counter and
    // the code.
    const int size = is4442() ? 224 : 988;
    const QByteArray blank(size, '\xFF');
    // An already blank card is left as it is, without spending an attempt on a code.
    if (ReadData(32, size) == blank)
        return;
    const QByteArray blankCode(m_systemKey.size(), '\xFF');
    ChangeKey(oldKey, blankCode);
    {
        // The new code is presented to open the card for the erase. The guard has its own block
        // because WriteData locks m_lock itself.
        QMutexLocker guard(&m_lock);
        if (csc(blankCode) != 0)
            throw Exception(QStringLiteral("检验IC卡密码失败"));
    }
    WriteData(32, blank);
}

void Tdm_ICCardMachine_HCE201::Beep()
{
    QMutexLocker guard(&m_lock);
    m_lib.dv_beep(m_handle, 15);
}

void Tdm_ICCardMachine_HCE201::PowerOn()
{
    if (!known())
        return;
    QMutexLocker guard(&m_lock);
    m_lib.turn_on(m_handle);
}

void Tdm_ICCardMachine_HCE201::PowerOff()
{
    if (!known())
        return;
    QMutexLocker guard(&m_lock);
    m_lib.turn_off(m_handle);
}

} // namespace quellix
