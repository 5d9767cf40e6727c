#include "CommonUiWiring.h"

#include "core/gui/MessageService.h"
#include "core/common/TDMSysUpgrade.h"
#include "core/common/Tdm_Common.h"
#include "core/gui/TfrmWaiting.h"

#include <QTimer>

#include <memory>

namespace quellix {

void CommonUiWiring::wireCommonUi(Tdm_Common &common)
{
    common.OnShowAsyncMessage = [](const QString &text) { MessageService::information(text); };
}

void CommonUiWiring::wireUpgradeUi(TDMSysUpgrade &upgrade)
{
    upgrade.OnShowMessage = [](const QString &text) { MessageService::information(text); };
    upgrade.OnAskQuestion = [](const QString &text) {
        return MessageService::question(text, QString(), MessageService::Buttons::YesNo) == MessageService::Answer::Yes;
    };
    // The check waits on the GUI thread in a loop of its own; the modal
    // panel keeps the menu from starting a second one meanwhile and tells
    // the user why nothing answers. A quick answer never shows it.
    auto dialog = std::make_shared<TfrmWaiting>();
    dialog->setWindowModality(Qt::ApplicationModal);
    auto delay = std::make_shared<QTimer>();
    delay->setSingleShot(true);
    QObject::connect(delay.get(), &QTimer::timeout, dialog.get(), [d = dialog.get()] { d->show(); });
    upgrade.OnWaitBegin = [dialog, delay](const QString &text) {
        dialog->setWaitText(text);
        delay->start(UpgradeWaitDelayMSec);
    };
    upgrade.OnWaitEnd = [dialog, delay] {
        delay->stop();
        dialog->hide();
    };
}

} // namespace quellix
