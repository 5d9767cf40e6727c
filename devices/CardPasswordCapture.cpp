/*
 * Collects a typed password while a modal prompt is open. ReadPassword switches the mode on and
 * waits in the prompt's Ask; meanwhile eventFilter takes each key press through VirtualKeyOf and
 * TranslateKey to CaptureChar, which fills the buffer or closes the prompt on Enter. When Ask
 * returns, ReadPassword turns the buffer into the password. The filter has to be installed
 * beforehand, or no key reaches the buffer.
 */
#include "CardPasswordCapture.h"

#include "CardPwdPromptHooks.h"
#include "ICardPwdPrompt.h"

#include "core/tools/Exceptions.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace quellix {

bool CardPwdPromptHooks::FingerPromptShown = false;

CardPasswordCapture::~CardPasswordCapture() { RemoveKeyboardCapture(); }

void CardPasswordCapture::InstallKeyboardCapture()
{
    // Without an application object m_installed stays false, so a later call can still install the
    // filter.
    if (m_installed || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(this);
    m_installed = true;
}

void CardPasswordCapture::RemoveKeyboardCapture()
{
    if (!m_installed)
        return;
    // The application may already be gone when the destructor gets here; the flag is cleared
    // either way.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_installed = false;
}

bool CardPasswordCapture::ReadPassword(QString &password, int promptKind)
{
    m_mode = Password;
    m_buffer.clear();
    // Ends the capture on every way out, an exception from Ask included. Otherwise the filter
    // would go on swallowing the program's keys and the typed text would stay in memory.
    struct Reset
    {
        CardPasswordCapture *c;
        ~Reset() { c->m_mode = Off; c->m_buffer.clear(); }
    } reset{this};
    // Ask returns true when the prompt was cancelled.
    if (m_prompt.Ask(promptKind))
        return false;
    QString typed;
    // Backspaces are stored as characters and applied only here: 1, 2, backspace, 3 gives "13".
    // One with nothing before it does nothing.
    for (const QChar c : std::as_const(m_buffer)) {
        if (c == QChar(0x08))
            typed.chop(1);
        else
            typed.append(c);
    }
    password = typed;
    return true;
}

void CardPasswordCapture::CaptureChar(QChar c)
{
    if (m_mode != Password)
        return;
    if (c == QChar(0x0D)) {
        m_prompt.CloseByDevice();
        return;
    }
    // When full, the oldest character makes room for the new one. Backspaces take up places too,
    // as they are not applied yet.
    if (m_buffer.size() >= BufferSize)
        m_buffer.remove(0, 1);
    m_buffer.append(c);
}

QChar CardPasswordCapture::TranslateKey(int vk, bool shift, bool capsLock, bool numLock)
{
    if (vk >= 0x30 && vk <= 0x39)
        return shift ? QChar() : QChar(vk);
    // Shift and Caps Lock cancel each other out. Adding 0x20 gives the small letter: 0x41 is "A",
    // 0x61 is "a".
    if (vk >= 0x41 && vk <= 0x5A)
        return (shift != capsLock) ? QChar(vk) : QChar(vk + 0x20);
    if (vk >= 0x60 && vk <= 0x69)
        return numLock ? QChar('0' + vk - 0x60) : QChar();
    switch (vk) {
    case 0x6A: return QChar('*');
    case 0x6B: return QChar('+');
    case 0x6D: return QChar('-');
    case 0x6F: return QChar('/');
    case 0x08: return QChar(0x08);
    case 0x0D: return QChar(0x0D);
    default: break;
    }
    static const struct { int vk; char plain, shifted; } punctuation[] = {
        {0xBA, ';', ':'}, {0xBB, '=', '+'}, {0xBC, ',', '<'}, {0xBD, '-', '_'}, {0xBE, '.', '>'},
        {0xBF, '/', '?'}, {0xC0, '`', '~'}, {0xDB, '[', '{'}, {0xDC, '\\', '|'}, {0xDD, ']', '}'},
        {0xDE, '\'', '"'},
    };
    for (const auto &p : punctuation)
        if (p.vk == vk)
            return QChar(shift ? p.shifted : p.plain);
    return {};
}

// Rebuilds a virtual key and its states from what Qt reports, so that TranslateKey can work from
// key codes alone. The outputs are reset first; on false, vk is 0 and the key gives no character.
bool CardPasswordCapture::VirtualKeyOf(const QKeyEvent &event, int &vk, bool &shift, bool &capsLock, bool &numLock)
{
    const int key = event.key();
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    shift = event.modifiers().testFlag(Qt::ShiftModifier);
    capsLock = false;
    numLock = false;
    vk = 0;
    if (keypad) {
        // Keypad digits arrive as digits only while Num Lock is on.
        if (key >= Qt::Key_0 && key <= Qt::Key_9) {
            // Keypad 5 becomes 0x65, which TranslateKey turns back into "5" because numLock is set
            // with it.
            vk = 0x60 + key - Qt::Key_0;
            numLock = true;
        } else if (key == Qt::Key_Asterisk) {
            vk = 0x6A;
        } else if (key == Qt::Key_Plus) {
            vk = 0x6B;
        } else if (key == Qt::Key_Minus) {
            vk = 0x6D;
        } else if (key == Qt::Key_Slash) {
            vk = 0x6F;
        } else if (key == Qt::Key_Enter) {
            vk = 0x0D;
        }
        return vk != 0;
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        // Qt's codes for digits and capital letters equal the virtual-key codes, so they pass
        // unchanged.
        vk = key;
        return true;
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        vk = key;
        const QString text = event.text();
        // The system applied Caps Lock to the text already; recover it.
        capsLock = !text.isEmpty() && text.at(0).isUpper() != shift;
        return true;
    }
    if (key == Qt::Key_Backspace) {
        vk = 0x08;
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        vk = 0x0D;
        return true;
    }
    // Shifted characters arrive as their own keys: map them back to the key
    // they are typed on, with Shift.
    static const struct { int qt; int vk; bool shifted; } keys[] = {
        {Qt::Key_Exclam, 0x31, true}, {Qt::Key_At, 0x32, true}, {Qt::Key_NumberSign, 0x33, true},
        {Qt::Key_Dollar, 0x34, true}, {Qt::Key_Percent, 0x35, true}, {Qt::Key_AsciiCircum, 0x36, true},
        {Qt::Key_Ampersand, 0x37, true}, {Qt::Key_Asterisk, 0x38, true}, {Qt::Key_ParenLeft, 0x39, true},
        {Qt::Key_ParenRight, 0x30, true}, {Qt::Key_Semicolon, 0xBA, false}, {Qt::Key_Colon, 0xBA, true},
        {Qt::Key_Equal, 0xBB, false}, {Qt::Key_Plus, 0xBB, true}, {Qt::Key_Comma, 0xBC, false},
        {Qt::Key_Less, 0xBC, true}, {Qt::Key_Minus, 0xBD, false}, {Qt::Key_Underscore, 0xBD, true},
        {Qt::Key_Period, 0xBE, false}, {Qt::Key_Greater, 0xBE, true}, {Qt::Key_Slash, 0xBF, false},
        {Qt::Key_Question, 0xBF, true}, {Qt::Key_QuoteLeft, 0xC0, false}, {Qt::Key_AsciiTilde, 0xC0, true},
        {Qt::Key_BracketLeft, 0xDB, false}, {Qt::Key_BraceLeft, 0xDB, true}, {Qt::Key_Backslash, 0xDC, false},
        {Qt::Key_Bar, 0xDC, true}, {Qt::Key_BracketRight, 0xDD, false}, {Qt::Key_BraceRight, 0xDD, true},
        {Qt::Key_Apostrophe, 0xDE, false}, {Qt::Key_QuoteDbl, 0xDE, true},
    };
    for (const auto &k : keys) {
        if (k.qt == key) {
            vk = k.vk;
            // The table's Shift replaces the one read from the event: "?" gives 0xBF with Shift,
            // and TranslateKey returns "?" again.
            shift = k.shifted;
            return true;
        }
    }
    return false;
}

bool CardPasswordCapture::eventFilter(QObject *watched, QEvent *event)
{
    if (m_mode == Off)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        int vk = 0;
        bool shift = false, caps = false, numLock = false;
        if (VirtualKeyOf(*key, vk, shift, caps, numLock)) {
            const QChar c = TranslateKey(vk, shift, caps, numLock);
            if (!c.isNull())
                CaptureChar(c);
        }
        // Keys that give no character are swallowed as well, so Tab or Escape cannot act on the
        // focused control during the capture.
        return true;
    }
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace quellix
