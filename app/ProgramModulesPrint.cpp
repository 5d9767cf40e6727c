#include "ProgramModules.h"
#include "MemberModules.h"
#include "CashierModules.h"

#include "core/common/Tdm_Common.h"
#include "core/sys/TDMSys.h"
#include "core/tools/ProgramHome.h"
#include "members/TDM_Member.h"
#include "platform/SimulatedReceiptPrinterPort.h"
#include "sale/print/TDMBillPrint.h"

namespace quellix {

void ProgramModules::CreateBillPrint()
{
    TDMSys *s = sys.get();
    // No driver speaks to a receipt printer's raw port on this platform yet:
    // the drawer pulses are kept in a file under the home.
    receiptPort = std::make_shared<SimulatedReceiptPrinterPort>(ProgramHome::file(QStringLiteral("Devices/ReceiptPrinter.bin")));
    billPrintHost = std::make_unique<BillPrintHost>(*common, *s);
    billPrint = std::make_shared<TDMBillPrint>(s->ADOConnSQL(), s->SystemProfile(), *receiptPort, *billPrintHost);
    billPrint->LoadSettings();
    TDMBillPrint::SetInstance(billPrint.get());
    // The member layer fills the deposit and withdrawal bills; after it is
    // gone they print their fixed texts only.
    billPrint->SetSaveMoneyBillEvents(
        [this](const QString &name, QVariant &value) {
            if (members)
                members->member().FillSaveMoneyBillPrintField(name, value);
        },
        [this] {
            if (members)
                members->member().CloseSaveMoneyBillPrint();
        });
    billPrint->SetWithdrawalEvents(
        [this](const QString &name, QVariant &value) {
            if (members)
                members->member().FillWithdrawalPrintField(name, value);
        },
        [this] {
            if (members)
                members->member().CloseWithdrawalPrint();
        });
}

} // namespace quellix
