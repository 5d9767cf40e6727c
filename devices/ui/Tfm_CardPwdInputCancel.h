#pragma once

#include "devices/ICardPwdPrompt.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace quellix {

// The small modal window shown while the card holder types the card password
// on the card machine or the keyboard: it only tells what to do and offers
// to cancel. It closes when the device side (Enter, the machine's reply or a
// fingerprint) says the entry is done, or by its button; nothing else
// closes it.
class Tfm_CardPwdInputCancel : public QDialog
{
public:
    // The request of each prompt kind; other kinds keep the first one.
    static QString PromptText(int promptKind);

    explicit Tfm_CardPwdInputCancel(int promptKind, QWidget *parent = nullptr);
    ~Tfm_CardPwdInputCancel() override;

    // Shows the prompt modally; true when the holder cancelled.
    static bool Ask(int promptKind);
    // Ends the open prompt as finished; nothing when none is open.
    static void CloseByDevice();
    // The prompt open now (none between prompts).
    static Tfm_CardPwdInputCancel *CardPwdPrompt();
    // This window as the readers' prompt, handed to each reader as it is made.
    static ICardPwdPrompt &Prompt();

    bool Cancelled() const { return m_cancelled; }
    bool ClosedByDevice() const { return m_closedByDevice; }
    int PromptKind() const { return m_promptKind; }

    QLabel *Label_Info = nullptr;
    QLabel *Image_Enroll = nullptr;
    QPushButton *Btn_Cancel = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    bool m_cancelled = false;
    bool m_closedByDevice = false;
    int m_promptKind = 0;
};

} // namespace quellix
