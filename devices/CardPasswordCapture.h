#pragma once

#include <QChar>
#include <QObject>
#include <QString>

class QKeyEvent;

namespace quellix {

class ICardPwdPrompt;

// Collects a card password typed on the workstation keyboard behind the
// modal prompt: while a password is asked for, every key of the program is
// taken here and never reaches the focused control. One per reader module,
// installed while the module is open, over the prompt form it shows.
class CardPasswordCapture : public QObject
{
public:
    static constexpr int BufferSize = 256;
    enum Mode { Off = 0, Password = 2 };

    explicit CardPasswordCapture(ICardPwdPrompt &prompt) : m_prompt(prompt) {}
    ~CardPasswordCapture() override;

    void InstallKeyboardCapture();
    void RemoveKeyboardCapture();
    int CaptureMode() const { return m_mode; }

    // Asks for the password with the prompt of the kind. True with the typed
    // password (backspaces applied) when the prompt ended other than by
    // cancelling; false, `password` untouched, when cancelled.
    bool ReadPassword(QString &password, int promptKind);
    // One typed character: Enter ends the prompt; the buffer keeps the last
    // 256 others.
    void CaptureChar(QChar c);

    // The character a key gives (virtual-key codes of the keyboard layout
    // the readers were made for); a null character when it gives none.
    static QChar TranslateKey(int virtualKey, bool shift, bool capsLock, bool numLock);
    // The virtual key and the states a Qt key event stands for; false for
    // keys that have none.
    static bool VirtualKeyOf(const QKeyEvent &event, int &virtualKey, bool &shift, bool &capsLock, bool &numLock);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ICardPwdPrompt &m_prompt;
    int m_mode = Off;
    QString m_buffer;
    bool m_installed = false;
};

} // namespace quellix
