/*
 * Shows the common services' queued messages and the upgraders' messages, questions and waits in
 * windows. Beginning a wait starts a single-shot timer of 400 ms, and ending it stops the timer
 * and hides the panel, so a shorter wait leaves no trace on screen.
 */
#include "CommonUiWiring.h"

#include "core/gui/MessageService.h"
#include "core/common/Tdm_Common.h"
#include "core/gui/TfrmWaiting.h"

#include <QTimer>

#include <memory>

namespace quellix {

void CommonUiWiring::wireCommonUi(Tdm_Common &common)
{
    common.OnShowAsyncMessage = [](const QString &text) { MessageService::information(text); };
}

// The panel is made at the first wait, not at start-up, which it would only slow.
UpgradeMessageUi::UpgradeMessageUi() : m_delay(std::make_unique<QTimer>())
{
    m_delay->setSingleShot(true);
    // m_delay is declared after m_dialog and so destroyed first, which ends this connection before
    // the panel goes.
    QObject::connect(m_delay.get(), &QTimer::timeout, m_delay.get(), [this] { panel().show(); });
}

UpgradeMessageUi::~UpgradeMessageUi() = default;

TfrmWaiting &UpgradeMessageUi::panel()
{
    if (!m_dialog) {
        m_dialog = std::make_unique<TfrmWaiting>();
        m_dialog->setWindowModality(Qt::ApplicationModal);
    }
    return *m_dialog;
}

void UpgradeMessageUi::ShowMessage(const QString &text) { MessageService::information(text); }

bool UpgradeMessageUi::AskQuestion(const QString &text)
{
    return MessageService::question(text, QString(), MessageService::Buttons::YesNo) == MessageService::Answer::Yes;
}

void UpgradeMessageUi::WaitBegin(const QString &text)
{
    panel().setWaitText(text);
    m_delay->start(CommonUiWiring::UpgradeWaitDelayMSec);
}

void UpgradeMessageUi::WaitEnd()
{
    // Stopped before hiding, or a pending timeout would bring the panel up after the wait.
    m_delay->stop();
    if (m_dialog)
        m_dialog->hide();
}

} // namespace quellix
