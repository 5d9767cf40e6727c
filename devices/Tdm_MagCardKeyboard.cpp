/*
 * Watches the key events of the whole application and turns a burst from ";" to the end mark into
 * a card number. eventFilter feeds mapped key presses to TakeChar, which moves m_state and fills
 * m_buffer, and then withholds the event while a swipe runs. A completed swipe is announced
 * through a short timer; one that runs out of time is replayed from m_heldKeys. Both endings set
 * m_resetPending and leave the return to Idle to the next key event.
 */
#include "Tdm_MagCardKeyboard.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>

namespace quellix {

namespace {

// A held key given back to the program: the watch lets it pass untouched.
class ReplayedKeyEvent : public QKeyEvent
{
public:
    using QKeyEvent::QKeyEvent;
};

} // namespace

Tdm_MagCardKeyboard::Tdm_MagCardKeyboard(ICardPwdPrompt &prompt) : m_capture(prompt)
{
    m_timerMagEnd.setSingleShot(true);
    m_timerMagEnd.setInterval(SwipeTimeoutMs);
    QObject::connect(&m_timerMagEnd, &QTimer::timeout, this, [this] { onSwipeTimeout(); });
    m_timerAfterRefreshCard.setSingleShot(true);
    m_timerAfterRefreshCard.setInterval(10);
    // The 10 ms delay lets the key event that completed the swipe finish first; the callback then
    // runs from the event loop, not from inside eventFilter.
    QObject::connect(&m_timerAfterRefreshCard, &QTimer::timeout, this, [this] {
        m_timerAfterRefreshCard.stop();
        if (OnCardStatusChanged)
            OnCardStatusChanged();
    });
}

Tdm_MagCardKeyboard::~Tdm_MagCardKeyboard()
{
    if (m_opened && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void Tdm_MagCardKeyboard::Open(bool enterAfterMag)
{
    m_enterAfterMag = enterAfterMag;
    if (!m_opened && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        m_capture.InstallKeyboardCapture();
        m_opened = true;
    }
}

bool Tdm_MagCardKeyboard::ReadPassword(QString &password, int promptKind)
{
    // The destructor of this local resets the swipe state on a normal return and on an exception
    // alike.
    struct Reset
    {
        Tdm_MagCardKeyboard *m;
        ~Reset()
        {
            m->m_state = Idle;
            m->m_buffer.clear();
        }
    } reset{this};
    return m_capture.ReadPassword(password, promptKind);
}

bool Tdm_MagCardKeyboard::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return QObject::eventFilter(watched, event);
    // Keys given back pass untouched; a password prompt takes its own keys.
    if (dynamic_cast<ReplayedKeyEvent *>(event) || m_capture.CaptureMode() != CardPasswordCapture::Off)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // The reset comes one event late because the closing "?" or Enter must still find Swiping
    // below; otherwise its press would reach the focused control.
    if (m_resetPending) {
        m_resetPending = false;
        if (m_state == Swiping)
            m_state = Idle;
        m_heldKeys.clear();
    }
    int vk = 0;
    bool shift = false, caps = false, numLock = false;
    const bool mapped = CardPasswordCapture::VirtualKeyOf(*key, vk, shift, caps, numLock);
    if (type == QEvent::KeyPress && mapped) {
        const QChar c = CardPasswordCapture::TranslateKey(vk, shift, caps, numLock);
        if (!c.isNull())
            TakeChar(c);
    }
    // TakeChar has run by now, so the opening ";" is held too, as are releases and unmapped keys
    // during a swipe.
    if (m_state != Swiping)
        return QObject::eventFilter(watched, event);
    TInterceptKeyRecord record;
    record.VirtualKey = vk;
    record.KeyUp = type == QEvent::KeyRelease ? 1 : 0;
    record.QtKey = key->key();
    record.Modifiers = key->modifiers();
    record.Text = key->text();
    m_heldKeys.append(record);
    return true;
}

void Tdm_MagCardKeyboard::TakeChar(QChar c)
{
    if (m_state == Idle) {
        if (c == QLatin1Char(';')) {
            m_state = Swiping;
            m_buffer.clear();
            // Started once per swipe and not restarted by later characters, so the 300 ms cover
            // the whole swipe.
            m_timerMagEnd.start();
        }
        return;
    }
    if (m_state != Swiping)
        return;
    // For ";123?" plus Enter the buffer holds "123?" when Enter arrives, and chopped(1) leaves
    // "123". Without the Enter setting "?" ends the swipe with "123" buffered.
    const bool ends = m_enterAfterMag ? c == QChar(0x0D) && m_buffer.endsWith(QLatin1Char('?')) : c == QLatin1Char('?');
    if (ends) {
        m_timerMagEnd.stop();
        m_cardNumber = m_enterAfterMag ? m_buffer.chopped(1) : m_buffer;
        m_buffer.clear();
        m_heldKeys.clear();
        m_resetPending = true;
        m_timerAfterRefreshCard.start();
        return;
    }
    // A full buffer loses its oldest character, so it never grows past 256.
    if (m_buffer.size() >= BufferSize)
        m_buffer.remove(0, 1);
    m_buffer.append(c);
}

void Tdm_MagCardKeyboard::onSwipeTimeout()
{
    m_timerMagEnd.stop();
    if (m_state != Swiping)
        return;
    // Not a card: what was typed reaches the program as typing.
    QObject *target = QGuiApplication::focusObject();
    // The keys are posted in the order typed, and ReplayedKeyEvent keeps eventFilter from taking
    // the ";" as a new swipe. With no focus object they are dropped.
    for (const TInterceptKeyRecord &held : std::as_const(m_heldKeys)) {
        if (target)
            QCoreApplication::postEvent(target, new ReplayedKeyEvent(held.KeyUp ? QEvent::KeyRelease : QEvent::KeyPress,
                                                                      held.QtKey, held.Modifiers, held.Text));
    }
    m_heldKeys.clear();
    m_resetPending = true;
    m_buffer.clear();
}

} // namespace quellix
