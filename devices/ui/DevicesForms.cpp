/*
 * Registers two numbered functions that open the card screens and report failure by a message and
 * a false result. 315 is registered regardless and checks its device when called, while 322 is
 * registered only if a visual-card module was handed in.
 */
#include "DevicesForms.h"

#include "TFram_VisualCardOptions.h"
#include "Tfm_ICCardFormat.h"
#include "TfrmVisualCard_PrintFmt_Set.h"
#include "TfrmVisualCardReadNO.h"
#include "TfrmVisualCardWriteNO.h"

#include "core/sys/TDMSys.h"
#include "devices/CardMachines.h"
#include "devices/TDM_VisualCard.h"
#include "devices/Tdm_CardDevice.h"
#include "core/tools/Exceptions.h"
#include "core/gui/FunctionRegistry.h"

#include <QApplication>

namespace quellix {

void DevicesForms::Register(FunctionRegistry &systemWin, const DevicesFormServices &services)
{
    // services is captured by value, so the objects behind its pointers have to stay alive, but
    // not the caller's struct.
    systemWin.RegisterFunction(315, [services](FunctionCall &call) {
        if (!services.device || !services.device->CanMakeICCard()) {
            call.message = QStringLiteral("卡机没有初始化");
            return false;
        }
        // Cards made under the shop's previous card key are restored with it.
        QByteArray oldKey;
        const QString plain = services.sys->DecodeICCardOldPwd();
        if (!plain.isEmpty()) {
            const int type = services.device->DeviceType;
            // Types 1 and 3 ask for 3 here, the others for 6, which is the byte length of a MIFARE
            // key. With no old key set, oldKey stays empty.
            oldKey = CardMachines::KeyFromHex(plain, type == 1 || type == 3 ? 3 : 6);
        }
        Tfm_ICCardFormat::Execute(*services.device, *services.madeCards, oldKey, services.sys->GetCardCanMultiMake(),
                                  services.sys, call.parent);
        return true;
    });
    TDM_VisualCard *visual = services.visualCard;
    if (!visual)
        return;
    systemWin.RegisterFunction(322, [visual](FunctionCall &call) {
        try {
            visual->ShowWriteCardNO();
        } catch (const Exception &e) {
            call.message = e.message();
            return false;
        }
        return true;
    });
}

} // namespace quellix
