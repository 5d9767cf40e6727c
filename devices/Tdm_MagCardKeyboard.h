#pragma once

#include "CardPasswordCapture.h"
#include "TCardMachine.h"

#include <QList>
#include <QObject>
#include <QTimer>

namespace quellix {

// The magnetic-stripe reader plugged in as a keyboard (card device type 2).
// It types the card data between the start sentinel ";" and the end
// sentinel "?", maybe followed by Enter. The module watches the program's
// keyboard input, takes a whole swipe out of it (no control ever sees it),
// hands the number to the card device, and gives back the keys it held when
// what began with ";" was not a swipe after all.
class Tdm_MagCardKeyboard : public QObject, public TCardMachine
{
public:
    enum State { Idle = 0, Swiping = 1, PasswordEntry = 2 };
    static constexpr int BufferSize = 256;
    static constexpr int SwipeTimeoutMs = 300;

    // One key event held back during a possible swipe.
    struct TInterceptKeyRecord
    {
        int VirtualKey = 0;
        int KeyUp = 0; // 0 pressed, 1 released
        int QtKey = 0;
        Qt::KeyboardModifiers Modifiers;
        QString Text;
    };

    // `prompt` is the password prompt the keyboard entry shows.
    explicit Tdm_MagCardKeyboard(ICardPwdPrompt &prompt);
    ~Tdm_MagCardKeyboard() override;
    Tdm_MagCardKeyboard(const Tdm_MagCardKeyboard &) = delete;
    Tdm_MagCardKeyboard &operator=(const Tdm_MagCardKeyboard &) = delete;

    // Starts watching the keyboard; until the module goes.
    void Open(bool enterAfterMag);
    bool Opened() const { return m_opened; }

    int SwipeState() const { return m_capture.CaptureMode() == CardPasswordCapture::Password ? PasswordEntry : m_state; }
    const QString &CardNumber() const { return m_cardNumber; }
    // One typed character, as the keyboard watch hands it on.
    void TakeChar(QChar c);

    bool CardIn() const override { return !m_cardNumber.isEmpty(); }
    bool CardOK() const override { return CardIn(); }
    void PausePolling() override {}
    void ResumePolling() override {}
    QByteArray ReadData(int, int) override { return {}; }
    void WriteData(int, const QByteArray &, const QByteArray & = {}) override {}
    void ChangeKeyToSystem(const QByteArray &) override {}
    void ResumeBlankCard(const QByteArray &) override {}
    void ResumeBlankCardBySysKey() override {}
    bool ReadPassword(QString &password, int promptKind) override;
    void Beep() override {}
    QString SwipedNumber() const override { return m_cardNumber; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onSwipeTimeout();

    bool m_enterAfterMag = true;
    bool m_opened = false;
    int m_state = Idle;
    QString m_buffer;
    QList<TInterceptKeyRecord> m_heldKeys;
    bool m_resetPending = false;
    QString m_cardNumber;
    CardPasswordCapture m_capture;
    QTimer m_timerMagEnd;
    QTimer m_timerAfterRefreshCard;
};

} // namespace quellix
