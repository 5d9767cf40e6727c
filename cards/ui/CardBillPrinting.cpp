/*
 * Decides whether and how a card bill is printed, and connects the member layer's bill data to the
 * printing service. Print picks the deposit or withdrawal callback and asks, previews or prints by
 * mode. The other two methods open the bill's row, hand over the functions that fill fields and
 * close the row, and then print.
 */
#include "CardBillPrinting.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "members/TDM_Member.h"
#include "core/common/ICardBillPrinting.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

namespace quellix {

void CardBillPrinting::Print(const CardOperationServices &services, bool deposit, int billId, int mode, QWidget *parent)
{
    if (mode == None || billId <= 0)
        return;
    const auto &print = deposit ? services.printSaveMoneyBill : services.printWithdrawalBill;
    try {
        if (mode == Ask
            && MessageService::question(QStringLiteral("是否打印小票？"), MessageService::hintCaption(),
                                        MessageService::Buttons::YesNo, parent)
                   != MessageService::Answer::Yes)
            return;
        if (mode == Preview) {
            QPrintPreviewDialog preview(parent);
            // The preview emits this whenever it needs its pages, so the callback can run more
            // than once for a bill. Capturing `print` by reference holds because exec returns
            // before Print does.
            QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                             [&print, billId](QPrinter *printer) { print(billId, printer); });
            preview.exec();
            return;
        }
        // Reached by mode 1 after a yes and by each mode other than 0, 1 and 2; no printer is
        // passed.
        print(billId, nullptr);
    } catch (const std::exception &e) {
        MessageService::warning(QString::fromUtf8(e.what()), MessageService::hintCaption(), parent);
    }
}

void CardBillPrinting::PrintSaveMoneyBill(ICardBillPrinting &printing, TDM_Member &member, int billId,
                                          QPagedPaintDevice *device)
{
    if (!member.OpenSaveMoneyBillPrint(billId))
        throw Exception(QStringLiteral("没有充值账单数据"));
    // The handlers refer to `member`, so it must outlive their use by the printing service. They
    // are set only once the row is open and before printing asks for fields.
    printing.SetSaveMoneyBillEvents(
        [&member](const QString &name, QVariant &value) { member.FillSaveMoneyBillPrintField(name, value); },
        [&member] { member.CloseSaveMoneyBillPrint(); });
    printing.PrintSaveMoneyBill(device);
}

void CardBillPrinting::PrintWithdrawal(ICardBillPrinting &printing, TDM_Member &member, int recordId, QPagedPaintDevice *device)
{
    if (!member.OpenWithdrawalPrint(recordId))
        throw Exception(QStringLiteral("没有取款账单数据"));
    // Same order as for the deposit bill: open the record, set the handlers, then print.
    printing.SetWithdrawalEvents(
        [&member](const QString &name, QVariant &value) { member.FillWithdrawalPrintField(name, value); },
        [&member] { member.CloseWithdrawalPrint(); });
    printing.PrintWithdrawalBill(device);
}

} // namespace quellix
