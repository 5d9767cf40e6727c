#include "CommonUiWiring.h"

#include "MessageService.h"
#include "TDMSysUpgrade.h"
#include "TDMSysWeb.h"
#include "Tdm_Common.h"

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
}

} // namespace quellix
