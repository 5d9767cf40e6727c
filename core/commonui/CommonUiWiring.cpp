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

UpgradeMessageUi::UpgradeMessageUi() : m_dialog(std::make_unique<TfrmWaiting>()), m_delay(std::make_unique<QTimer>())
{
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_delay->setSingleShot(true);
    QObject::connect(m_delay.get(), &QTimer::timeout, m_dialog.get(), [d = m_dialog.get()] { d->show(); });
}

UpgradeMessageUi::~UpgradeMessageUi() = default;

void UpgradeMessageUi::ShowMessage(const QString &text) { MessageService::information(text); }

bool UpgradeMessageUi::AskQuestion(const QString &text)
{
    return MessageService::question(text, QString(), MessageService::Buttons::YesNo) == MessageService::Answer::Yes;
}

void UpgradeMessageUi::WaitBegin(const QString &text)
{
    m_dialog->setWaitText(text);
    m_delay->start(CommonUiWiring::UpgradeWaitDelayMSec);
}

void UpgradeMessageUi::WaitEnd()
{
    m_delay->stop();
    m_dialog->hide();
}

} // namespace quellix
