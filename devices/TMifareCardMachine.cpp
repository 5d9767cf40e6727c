/*
 * Watches for cards on a worker thread and hands each change to the owner's thread through a
 * queued call and a short timer, where the card is tested and the event raised. Reads and writes
 * turn byte ranges into card blocks and leave the device calls to virtual methods, made under
 * lock() because the poll shares the device. A derived Open stores its arguments first, opens its
 * device and calls finishOpen last.
 */
#include "TMifareCardMachine.h"
#include "core/tools/FailureLog.h"

#include "MifareCardLayout.h"

#include "core/tools/Exceptions.h"

#include <QMutexLocker>

#include <algorithm>
#include <chrono>

namespace quellix {

using namespace MifareCardLayout;

TMifareCardMachine::TMifareCardMachine(int pollIntervalMs, ICardPwdPrompt &prompt, bool runPollingThread)
    : m_pollIntervalMs(pollIntervalMs), m_runPollingThread(runPollingThread), m_capture(prompt)
{
    // Starting a running single-shot timer restarts it, so changes less than 10 ms apart end in
    // one event.
    m_timer.setSingleShot(true);
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { onCardTimer(); });
}

TMifareCardMachine::~TMifareCardMachine()
{
    // A derived module closes its device in its own destructor; here only
    // the thread must be gone before the members it reads.
    m_running = false;
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
}

void TMifareCardMachine::storeOpenArguments(const QByteArray &key, int firstSector, int sectorCount, int comPort,
                                            int baud)
{
    // The module counts as closed until finishOpen has run.
    m_opened = false;
    m_systemKey = key;
    m_firstSector = firstSector;
    m_sectorCount = sectorCount;
    m_comPort = comPort;
    m_baud = baud;
}

void TMifareCardMachine::finishOpen()
{
    // Must be set before the thread starts, since its loop ends as soon as it finds this false.
    m_running = true;
    // A thread left from an earlier Open is still joinable and is kept, so there are never two
    // pollers.
    if (m_runPollingThread && !m_thread.joinable()) {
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
                // Sleeping in 20 ms slices lets a stop request be noticed quickly. An interval of
                // 300 makes 15 slices.
                for (int waited = 0; waited < m_pollIntervalMs && !stop.stop_requested(); waited += 20)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    m_capture.InstallKeyboardCapture();
    Beep();
    m_opened = true;
}

void TMifareCardMachine::Close()
{
    if (m_running || m_opened) {
        {
            // The lock is released before the join below; a poll waiting for it could otherwise
            // never finish, and the join would hang.
            QMutexLocker guard(&lock());
            closeDevice();
        }
        m_running = false;
        if (m_thread.joinable()) {
            m_thread.request_stop();
            m_thread.join();
        }
        m_capture.RemoveKeyboardCapture();
        m_opened = false;
    }
}

void TMifareCardMachine::PollOnce()
{
    if (m_paused)
        return;
    quint32 serial = 0;
    bool present = false;
    {
        // Held for the device call alone, so the field state is compared and the event queued
        // without blocking other users of the device.
        QMutexLocker guard(&lock());
        present = pollCard(serial);
    }
    // The serial catches a swap that no poll saw as an empty field: with a card in, going from
    // serial 5 to 7 raises an event though present stays true.
    if (present != m_cardIn || (present && serial != m_lastSerial)) {
        m_cardIn = present;
        // A QTimer may be started only from its own thread, so the start is queued to this
        // object's thread.
        QMetaObject::invokeMethod(this, [this] { m_timer.start(); }, Qt::QueuedConnection);
    }
    m_lastSerial = serial;
}

void TMifareCardMachine::onCardTimer()
{
    m_timer.stop();
    if (eventWaitsForResume() && m_paused)
        return;
    // CardOK is tested only while a card is in and keeps its last result after removal, so callers
    // need to check CardIn first.
    if (m_cardIn) {
        bool ok = false;
        {
            QMutexLocker guard(&lock());
            ok = testCard();
        }
        m_cardOK = ok;
        if (ok)
            Beep();
    }
    if (OnCardStatusChanged)
        OnCardStatusChanged();
}

QByteArray TMifareCardMachine::ReadData(int offset, int length)
{
    QByteArray area(AreaSize, '\0');
    // Reading covers whole blocks and cuts the wanted bytes out at the end. With 16-byte blocks,
    // offset 20 and length 10 give start 16 and end 30, so block 1 alone is read.
    const int start = offset / BlockSize * BlockSize;
    const int end = std::min(offset + length, AreaSize);
    {
        QMutexLocker guard(&lock());
        prepareRead();
        // Padding or cutting to exactly one block keeps the later blocks at their offsets when a
        // reader returns too few or too many bytes.
        for (int n = start / BlockSize; n < AreaBlocks && n * BlockSize < end; ++n)
            area.replace(n * BlockSize, BlockSize, readAreaBlock(n).leftJustified(BlockSize, '\0', true));
    }
    return offset >= end ? QByteArray() : area.mid(offset, end - offset);
}

void TMifareCardMachine::forEachAreaBlock(int offset, const QByteArray &bytes,
                                          const std::function<void(int n, const QByteArray &block)> &write)
{
    // One block buffer for the whole range: a partly covered block keeps
    // what the buffer held before.
    const int end = offset + int(bytes.size());
    QByteArray block(BlockSize, '\0');
    for (int n = offset / BlockSize; n * BlockSize < end; ++n) {
        // The part of the range inside block n. With 16-byte blocks, 10 bytes at offset 10 put 6
        // bytes at position 10 of block 0 and 4 bytes at position 0 of block 1.
        const int from = std::max(offset, n * BlockSize);
        const int to = std::min(end, (n + 1) * BlockSize);
        block.replace(from - n * BlockSize, to - from, bytes.mid(from - offset, to - from));
        write(n, block);
    }
}

void TMifareCardMachine::WriteData(int offset, const QByteArray &bytes, const QByteArray &key)
{
    const QByteArray useKey = key.isEmpty() ? m_systemKey : key;
    QMutexLocker guard(&lock());
    // Gets the key as passed, still empty when the system key is meant, while the block writes get
    // the resolved one.
    prepareWrite(key);
    forEachAreaBlock(offset, bytes, [&](int n, const QByteArray &block) {
        const int primary = writeCardBlock(PrimaryBlock(n), block, useKey);
        const int copy = writeCardBlock(CopyBlock(n), block, useKey);
        // One good copy is enough, because a read falls back from the primary to the copy. The
        // error shows the primary's code, and blocks written before the failure stay written.
        if (writeFailed(primary) && writeFailed(copy))
            throw Exception(QStringLiteral("写卡失败 错误号: ") + QString::number(primary));
    });
}

void TMifareCardMachine::WriteSingle(int offset, const QByteArray &bytes, const QByteArray &key)
{
    QMutexLocker guard(&lock());
    // Unlike WriteData, an empty key is not replaced by the system key, and a single failed block
    // ends the write.
    prepareWriteSingle(key);
    forEachAreaBlock(offset, bytes, [&](int n, const QByteArray &block) {
        const int r = writeSingleBlock(SingleBlock(n), block, key);
        if (writeFailed(r))
            throw Exception(QStringLiteral("写卡失败 错误号: ") + QString::number(r));
    });
}

void TMifareCardMachine::ResumeBlankCard(const QByteArray &oldKey)
{
    // Clearing comes first, while oldKey still opens the sectors. Three data blocks a sector are
    // covered: with 16-byte blocks, first sector 1 and 15 sectors, that is 720 zero bytes from
    // offset 48.
    WriteSingle(3 * BlockSize * m_firstSector, QByteArray(3 * BlockSize * m_sectorCount, '\0'), oldKey);
    try {
        ChangeKey(oldKey, FactoryKey());
    } catch (const Exception &) {
        throw Exception(QStringLiteral("修改卡读写密码不成功,恢复白卡失败"));
    }
    Beep();
}

bool TMifareCardMachine::ReadPassword(QString &password, int promptKind)
{
    return m_capture.ReadPassword(password, promptKind);
}

} // namespace quellix
