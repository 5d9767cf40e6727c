#pragma once

#include <QDateTime>
#include <QString>

class QPagedPaintDevice;

namespace quellix {

// The repayment receipt of member credit: a 68 mm roll page with the shop,
// the bill, the member, the amount and the pay mode, printed on the default
// printer.
class Tfm_MemberCreditBill_Print
{
public:
    struct Receipt
    {
        QString shopName, shopPhone, shopAddress, operatorName;
        QString billCode, memberName, payModeText;
        double money = 0;
        QDateTime madeAt;
    };

    // The text of a pay mode on the receipt; an extra mode prints its name.
    static QString PayModeText(int payMode, const QString &extraName);
    static QStringList Lines(const Receipt &receipt);
    // Draws the receipt onto a paged device (a printer or a PDF file).
    static void Render(const Receipt &receipt, QPagedPaintDevice &device);
    // Raises "打印机有问题：" followed by the cause when it cannot print.
    static void Print(const Receipt &receipt);
};

} // namespace quellix
