#include "CommonUiWiring.h"

#include "core/gui/MessageService.h"
#include "core/common/TDMSysUpgrade.h"
#include "core/common/TDMSysWeb.h"
#include "core/common/Tdm_Common.h"
#include "core/gui/TfrmWaiting.h"

#include <QTimer>

#include <memory>

namespace quellix {

void CommonUiWiring::wireCommonUi(Tdm_Common &common)
{
    common.OnShowAsyncMessage = [](const QString &text) { MessageService::information(text); };
}

void CommonUiWiring::wireWebUi(TDMSysWeb &web)
{
    web.OnShowMessage = [](const QString &text) { MessageService::information(text, QStringLiteral("提示")); };
    web.OnAskQuestion = [](const QString &text) {
        return MessageService::question(text, QStringLiteral("提示")) == MessageService::Answer::Yes;
    };
}

void CommonUiWiring::wireUpgradeUi(TDMSysUpgrade &upgrade)
{
    upgrade.OnShowMessage = [](const QString &text) { MessageService::information(text); };
    upgrade.OnAskQuestion = [](const QString &text) {
        return MessageService::question(text, QString(), MessageService::Buttons::YesNo) == MessageService::Answer::Yes;
    };
    // The check waits on the GUI thread in a loop of its own; the modal
    // panel keeps the menu from starting a second one meanwhile and tells
    // the user why nothing answers. A quick answer never shows it. The panel
    // is made at the first wait, not at start-up, which it would only slow.
    struct WaitPanel
    {
        std::unique_ptr<TfrmWaiting> dialog;
        QTimer delay;
        TfrmWaiting &get()
        {
            if (!dialog) {
                dialog = std::make_unique<TfrmWaiting>();
                dialog->setWindowModality(Qt::ApplicationModal);
            }
            return *dialog;
        }
    };
    auto panel = std::make_shared<WaitPanel>();
    panel->delay.setSingleShot(true);
    QObject::connect(&panel->delay, &QTimer::timeout, &panel->delay, [p = panel.get()] { p->get().show(); });
    upgrade.OnWaitBegin = [panel](const QString &text) {
        panel->get().setWaitText(text);
        panel->delay.start(UpgradeWaitDelayMSec);
    };
    upgrade.OnWaitEnd = [panel] {
        panel->delay.stop();
        if (panel->dialog)
            panel->dialog->hide();
    };
}

} // namespace quellix
