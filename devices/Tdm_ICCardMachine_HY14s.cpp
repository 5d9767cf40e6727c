/*
 * Drives the serial card machine through framed requests and replies, using three threads.
 * SendCommand posts each frame to the port thread, which writes it; the bytes that come back pass
 * through onBytes, which wakes the waiting caller or runs a one-shot handler. The polling thread
 * asks for the slot's state, powers up a new card and has the owner's thread report the change.
 * m_lock keeps exchanges and polling cycles apart, while m_replyMutex guards the reply state
 * shared with the port thread. Card operations need a successful OpenPort first and, after a write
 * or key change, power the card down and up again.
 */
#include "Tdm_ICCardMachine_HY14s.h"
#include "core/tools/FailureLog.h"

#include "ICardPwdPrompt.h"
#include "Hy14sProtocol.h"
#include "SerialPortName.h"

#include "core/tools/Exceptions.h"

#include <QCoreApplication>
#include <QSerialPort>

#include <chrono>

namespace quellix {

namespace {

// The SLE4442's answer to a reset.
const QByteArray &sle4442ResetAnswer()
{
    static const QByteArray answer = QByteArray::fromHex("A2131091");
    return answer;
}

// Each value is cut to one byte and zero bytes are kept: {'r', 0, 32, 224} becomes 72 00 20 E0.
QByteArray hy14sCommand(std::initializer_list<int> bytes)
{
    QByteArray command;
    for (const int b : bytes)
        command.append(char(b));
    return command;
}

} // namespace

Tdm_ICCardMachine_HY14s::Tdm_ICCardMachine_HY14s(ICardPwdPrompt &prompt, bool runPollingThread)
    : m_prompt(prompt), m_runPollingThread(runPollingThread)
{
    // A start while the timer is running begins the 10 ms again, so changes that follow each other
    // faster than that reach the listener as one call.
    m_eventTimer.setSingleShot(true);
    m_eventTimer.setInterval(10);
    QObject::connect(&m_eventTimer, &QTimer::timeout, this, [this] {
        m_eventTimer.stop();
        if (OnCardStatusChanged)
            OnCardStatusChanged();
    });
}

Tdm_ICCardMachine_HY14s::~Tdm_ICCardMachine_HY14s()
{
    // The polling thread is joined before the port goes, because its cycle may still be inside
    // SendCommand and need the port thread. The join can last until that request is answered or
    // times out.
    m_running = false;
    if (m_pollThread.joinable()) {
        m_pollThread.request_stop();
        m_pollThread.join();
    }
    stopPort();
}

void Tdm_ICCardMachine_HY14s::Open(const QByteArray &key, int comPort, int baud, int dataBits, int stopBits,
                                   int cardType)
{
    OpenPort(key, SerialPortName(comPort), baud, dataBits, stopBits, cardType);
}

void Tdm_ICCardMachine_HY14s::OpenPort(const QByteArray &key, const QString &portName, int baud, int dataBits,
                                       int stopBits, int cardType)
{
    // Opened() turns true only at the very end, so a step that raises leaves the machine reported
    // as not open.
    m_opened = false;
    m_systemKey = key;
    m_cardType = cardType;
    startPort(portName, baud, dataBits, stopBits);
    if (SendCommand(QByteArray(1, 'S')) != "0")
        throw Exception(QStringLiteral("IC 卡机复位失败"));
    // Types 1 to 4 are sent as 0 to 3, so type 2 goes out as 'P' followed by 1. Other types send
    // nothing and are not refused here.
    if (cardType >= 1 && cardType <= 4) {
        if (SendCommand(hy14sCommand({'P', cardType - 1})) != "0")
            throw Exception(QStringLiteral("设置卡类型失败"));
    }
    // Set before the thread starts, since its loop ends as soon as it finds the flag false.
    m_running = true;
    if (m_runPollingThread && !m_pollThread.joinable()) {
        m_pollThread = std::jthread([this](std::stop_token stop) {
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
                // The pause of 100 ms is slept in five steps of 20 ms, so a stop request is
                // noticed within about one step.
                for (int waited = 0; waited < 100 && !stop.stop_requested(); waited += 20)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    m_opened = true;
}

void Tdm_ICCardMachine_HY14s::startPort(const QString &portName, int baud, int dataBits, int stopBits)
{
    // Opening again first tears down the earlier port and its thread.
    stopPort();
    m_portThread.start();
    // Created without a parent, because Qt does not move an object that has one to another thread.
    // Work invoked on this object then runs on the port thread.
    m_portContext = new QObject;
    m_portContext->moveToThread(&m_portThread);
    // The call blocks until the port has been set up, so the first request cannot overtake it. It
    // must not be made from the port thread, which would then wait for itself.
    QMetaObject::invokeMethod(
        m_portContext,
        [this, portName, baud, dataBits, stopBits] {
            m_port = new QSerialPort(m_portContext);
            m_port->setPortName(portName);
            m_port->setBaudRate(baud);
            // A data bit count outside 5 to 8 falls back to 8, and any stop bit value but 2 means
            // one stop bit.
            m_port->setDataBits(dataBits >= 5 && dataBits <= 8 ? QSerialPort::DataBits(dataBits) : QSerialPort::Data8);
            m_port->setStopBits(stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
            m_port->setParity(QSerialPort::NoParity);
            m_port->setFlowControl(QSerialPort::NoFlowControl);
            m_port->setReadBufferSize(3072);
            QObject::connect(m_port, &QSerialPort::readyRead, m_portContext, [this] { onBytes(m_port->readAll()); });
            // A port that does not open fails every request, so the reset
            // tells the operator.
            m_port->open(QIODevice::ReadWrite);
        },
        Qt::BlockingQueuedConnection);
}

void Tdm_ICCardMachine_HY14s::stopPort()
{
    if (!m_portContext)
        return;
    // The port is deleted on the thread that uses it, and the thread has finished before its
    // context object is deleted from here.
    QMetaObject::invokeMethod(
        m_portContext,
        [this] {
            delete m_port;
            m_port = nullptr;
        },
        Qt::BlockingQueuedConnection);
    m_portThread.quit();
    m_portThread.wait();
    delete m_portContext;
    m_portContext = nullptr;
}

void Tdm_ICCardMachine_HY14s::postFrame(const QByteArray &frame)
{
    QMetaObject::invokeMethod(
        m_portContext,
        [this, frame] {
            // A missing or closed port and a short write all count as failure. The waiting request
            // is then ended at once with an empty reply instead of running into its timeout.
            const bool written = m_port && m_port->isOpen() && m_port->write(frame) == frame.size();
            std::lock_guard guard(m_replyMutex);
            if (!written && !m_replySignalled) {
                // The waiting request ends without data.
                m_replyComplete = false;
                m_replySignalled = true;
                m_replyEvent.notify_all();
            }
        },
        Qt::QueuedConnection);
}

// Runs on the port thread and may get a reply in pieces; m_replyBuffer keeps the part received so
// far between calls. For example, STX '0' in one batch and ETX in the next still give the reply
// "0".
void Tdm_ICCardMachine_HY14s::onBytes(const QByteArray &bytes)
{
    ReplyHandler handler;
    QByteArray reply;
    bool complete = false;
    {
        std::lock_guard guard(m_replyMutex);
        // Only the first end of an exchange counts for the request that
        // waits: a reply cut short by a new STX stays without data even when
        // the new one completes at once.
        const auto endExchange = [this](bool withReply) {
            if (m_replySignalled)
                return;
            m_replyComplete = withReply;
            m_replySignalled = true;
            m_replyEvent.notify_all();
        };
        for (const char c : bytes) {
            if (c == Hy14sProtocol::Stx) {
                if (!m_replyBuffer.isEmpty())
                    endExchange(false);
                m_replyBuffer.clear();
            } else if (c == Hy14sProtocol::Etx) {
                reply = m_replyBuffer;
                m_replyBuffer.clear();
                // Read before endExchange sets the flag. In STX 'A' STX '0' ETX the second STX has
                // already ended the exchange, so the "0" is not stored for the waiting request.
                const bool awaited = !m_replySignalled;
                if (awaited)
                    m_reply = reply;
                endExchange(true);
                // Whatever reply completes next takes the handler, even one that belongs to a
                // waiting request, and the handler is used once.
                handler = std::exchange(m_replyHandler, nullptr);
                if (!awaited && !handler)
                    ++m_droppedReplies;
                complete = true;
                // What follows ETX in the same batch is not looked at.
                break;
            } else {
                m_replyBuffer.append(c);
            }
        }
    }
    // Called after m_replyMutex is released, because a handler that sent another command would
    // lock that mutex again.
    if (complete && handler)
        handler(reply);
}

// Raises when no port has been started. A command given a handler does not wait, whatever `wait`
// says. A waiting call must not come from the port thread, which has to deliver the reply.
QByteArray Tdm_ICCardMachine_HY14s::SendCommand(const QByteArray &command, ReplyHandler handler, bool wait)
{
    const QByteArray frame = Hy14sProtocol::BuildRequest(command);
    std::lock_guard exchange(m_lock);
    if (!m_portContext)
        throw Exception(QStringLiteral("Receive Result Failed"));
    if (wait && !handler) {
        // The old reply state is cleared before the frame is posted; otherwise a quick answer or a
        // failed write would find the exchange already ended and be ignored.
        std::unique_lock reply(m_replyMutex);
        m_replyBuffer.clear();
        m_reply.clear();
        m_replyComplete = false;
        m_replySignalled = false;
        reply.unlock();
        postFrame(frame);
        reply.lock();
        // The condition also covers a reply that arrived before the wait began.
        if (!m_replyEvent.wait_for(reply, std::chrono::milliseconds(int(m_replyTimeoutMs)),
                                   [this] { return m_replySignalled; }))
            throw Exception(QStringLiteral("Receive Result Failed"));
        return m_replyComplete ? m_reply : QByteArray();
    }
    {
        std::lock_guard reply(m_replyMutex);
        m_replyHandler = std::move(handler);
    }
    postFrame(frame);
    return {};
}

void Tdm_ICCardMachine_HY14s::PollOnce()
{
    // The lock is recursive, so the requests made inside the cycle can take it again while other
    // threads' commands stay out until the cycle ends.
    std::lock_guard cycle(m_lock);
    if (!m_pollingEnabled)
        return;
    const QByteArray reply = SendCommand(QByteArray(1, 'O'));
    if (!reply.startsWith('1'))
        return;
    const QByteArray data = Hy14sProtocol::DecodeReply(reply);
    // A first data byte of 0 means a card is in the slot; empty data counts as no card.
    const bool present = !data.isEmpty() && data.at(0) == 0;
    if (present == m_cardIn)
        return;
    // The card is checked before m_cardIn is set, so whoever sees the new card also finds m_cardOK
    // decided for it.
    if (present)
        PowerUpCard();
    m_cardIn = present;
    // A QTimer has to be started on its own thread, so the start is queued there.
    QMetaObject::invokeMethod(this, [this] { m_eventTimer.start(); }, Qt::QueuedConnection);
}

void Tdm_ICCardMachine_HY14s::PausePolling()
{
    // The flag goes first: PollOnce reads it under m_lock, so once the lock below has been
    // obtained no later cycle gets past the test.
    m_pollingEnabled = false;
    // A cycle already under way ends before the caller goes on.
    std::lock_guard wait(m_lock);
}

// Only card type 2 can end up as good, and only when the decoded answer begins with the SLE4442's
// reset bytes; anything after them is ignored.
void Tdm_ICCardMachine_HY14s::PowerUpCard()
{
    const QByteArray reply = SendCommand(QByteArray(1, 'u'));
    bool ok = false;
    if (reply.startsWith('1') && m_cardType == 2)
        ok = Hy14sProtocol::DecodeReply(reply).startsWith(sle4442ResetAnswer());
    m_cardOK = ok;
}

void Tdm_ICCardMachine_HY14s::requireCard() const
{
    if (!m_cardIn || !m_cardOK)
        throw Exception(QStringLiteral("未插卡或卡插错方向"));
}

void Tdm_ICCardMachine_HY14s::expect(const QByteArray &reply, char status, const QString &error) const
{
    // An empty reply, which SendCommand gives for an exchange cut short, fails here like a wrong
    // status.
    if (reply.size() < 1 || reply.at(0) != status)
        throw Exception(error);
}

void Tdm_ICCardMachine_HY14s::present(const QByteArray &key)
{
    // The code is always three bytes: a longer key is cut and a shorter one filled with FF, so a
    // key of 12 is sent as 12 FF FF.
    expect(SendCommand(hy14sCommand({'v', 0, 0, 3}) + key.left(3).leftJustified(3, '\xFF')), '0',
           QStringLiteral("校验卡密码失败"));
}

QByteArray Tdm_ICCardMachine_HY14s::ReadData(int address, int length)
{
    requireCard();
    if (m_cardType != 2)
        return {};
    const QByteArray reply = SendCommand(hy14sCommand({'r', 0, address, length}));
    expect(reply, '1', QStringLiteral("从卡中读取数据失败"));
    return Hy14sProtocol::DecodeReply(reply);
}

void Tdm_ICCardMachine_HY14s::WriteData(int address, const QByteArray &bytes, const QByteArray &)
{
    requireCard();
    if (m_cardType == 2) {
        // The system key is presented before each write, because an SLE4442 forgets a verified
        // code when it loses power, as it does at the end of this method.
        present(m_systemKey);
        expect(SendCommand(hy14sCommand({'w', 0, address, int(bytes.size())}) + bytes), '0',
               QStringLiteral("将数据写入卡失败"));
    }
    expect(SendCommand(QByteArray(1, 'd')), '0', QStringLiteral("卡下电失败"));
    PowerUpCard();
}

void Tdm_ICCardMachine_HY14s::ChangeKey(const QByteArray &oldKey, const QByteArray &newKey)
{
    requireCard();
    if (m_cardType == 2) {
        // The card accepts a new code only after the current one has been verified. The new key is
        // cut or filled to three bytes just as present does it.
        present(oldKey);
        expect(SendCommand(hy14sCommand({'w', 3, 0, 3}) + newKey.left(3).leftJustified(3, '\xFF')), '0',
               QStringLiteral("将数据写入卡失败"));
    }
    expect(SendCommand(QByteArray(1, 'd')), '0', QStringLiteral("卡下电失败"));
    PowerUpCard();
}

void Tdm_ICCardMachine_HY14s::VerifySystemKey() { present(m_systemKey); }

void Tdm_ICCardMachine_HY14s::ResumeBlankCard(const QByteArray &oldKey)
{
    if (!m_cardIn || !m_cardOK)
        return;
    const bool wasPolling = m_pollingEnabled;
    PausePolling();
    struct Resume
    {
        Tdm_ICCardMachine_HY14s *m;
        bool on;
        // Runs on every way out, exceptions included, and leaves polling off if it was off before.
        ~Resume() { if (on) m->ResumePolling(); }
    } resume{this, wasPolling};
    const QByteArray blank(224, '\xFF');
    // Bytes 32 to 255 are compared, 224 in all. A card already blank there is left alone, its code
    // included.
    if (ReadData(32, 224) == blank)
        return;
    const QByteArray blankCode(3, '\xFF');
    ChangeKey(oldKey, blankCode);
    // ChangeKey ended with a power cycle, so the new code has to be verified again before the
    // write.
    present(blankCode);
    expect(SendCommand(hy14sCommand({'w', 0, 32, 224}) + blank), '0', QStringLiteral("将数据写入卡失败"));
    expect(SendCommand(QByteArray(1, 'd')), '0', QStringLiteral("卡机下电失败"));
    PowerUpCard();
}

void Tdm_ICCardMachine_HY14s::Signal(int n)
{
    if (n < 0 || n > 8)
        return;
    expect(SendCommand(hy14sCommand({'R', n})), '0', QStringLiteral("卡机控制操作失败"));
}

void Tdm_ICCardMachine_HY14s::PlayPrompt(int n)
{
    // The prompt number picks an entry, not a bit position: 3 sends 0x04, and 0 sends 0x00.
    static const int bits[] = {0x00, 0x01, 0x02, 0x04, 0x08};
    if (n < 0 || n > 4)
        return;
    // The machine answers; what it answers does not matter.
    SendCommand(hy14sCommand({'Z', bits[n]}));
}

void Tdm_ICCardMachine_HY14s::ShowMessage(int n)
{
    if (n < 0 || n > 14)
        return;
    // Does not wait, so the machine's answer finds neither a request nor a handler and is counted
    // in DroppedReplies.
    SendCommand(hy14sCommand({'X', '1', n}), {}, false);
}

void Tdm_ICCardMachine_HY14s::ClearDisplay() { SendCommand(QByteArray(1, 'X'), {}, false); }

void Tdm_ICCardMachine_HY14s::KeypadCommand(int n)
{
    if (n < 0 || n > 4)
        return;
    const QByteArray reply = SendCommand(hy14sCommand({'Y', n}));
    if (reply.startsWith('1'))
        Hy14sProtocol::DecodeReply(reply);
    else if (!reply.startsWith('0'))
        throw Exception(QStringLiteral("卡机键盘控制失败"));
}

bool Tdm_ICCardMachine_HY14s::ReadPin(QString &pin)
{
    // Polling stays off while the PIN is typed, since the reply to a poll would take the handler
    // meant for the PIN.
    const bool wasPolling = m_pollingEnabled.exchange(false);
    {
        // A cycle under way ends first.
        std::lock_guard wait(m_lock);
    }
    struct Restore
    {
        Tdm_ICCardMachine_HY14s *m;
        bool on;
        ~Restore()
        {
            {
                // A PIN that arrives after the prompt has gone is dropped.
                std::lock_guard guard(m->m_replyMutex);
                m->m_replyHandler = nullptr;
            }
            // Polling returns only after the handler is gone, or the next poll's reply would be
            // taken for a PIN.
            if (on)
                m->m_pollingEnabled = true;
        }
    } restore{this, wasPolling};
    {
        std::lock_guard guard(m_pinMutex);
        // Emptied before the keypad is started, so digits from an earlier entry cannot be
        // returned.
        m_pinDigits.clear();
    }
    SendCommand(hy14sCommand({'Y', 5}), [this](const QByteArray &characters) { onPinReply(characters); }, false);
    // When Ask returns true the entry counts as given up and `pin` is left unchanged.
    if (m_prompt.Ask(1))
        return false;
    std::lock_guard guard(m_pinMutex);
    pin = m_pinDigits;
    return true;
}

// Runs on the port thread. Keys 1, 2, 0x08, 3 give "13"; 0x08 with no digits left does nothing,
// and other keys are skipped. A reply that cannot be decoded gives an empty PIN.
void Tdm_ICCardMachine_HY14s::onPinReply(const QByteArray &characters)
{
    QString digits;
    if (characters.startsWith('1')) {
        try {
            for (const char key : Hy14sProtocol::DecodeReply(characters)) {
                if (key >= '0' && key <= '9')
                    digits.append(QLatin1Char(key));
                else if (key == 0x08)
                    digits.chop(1);
            }
        } catch (const Exception &) {
            digits.clear();
        }
    }
    {
        std::lock_guard guard(m_pinMutex);
        m_pinDigits = digits;
    }
    // Queued to the application's thread after the digits are stored, so they are in place by the
    // time the prompt is closed.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [this] { m_prompt.CloseByDevice(); }, Qt::QueuedConnection);
}

} // namespace quellix
