/*
 * Turns a repayment receipt into ten lines of text and draws them on one narrow page. Print makes
 * sure there is a default printer and passes it to Render, which gets its text from Lines; neither
 * Lines nor PayModeText touches a device.
 */
#include "Tfm_MemberCreditBill_Print.h"

#include "core/tools/DelphiFormat.h"
#include "core/tools/Exceptions.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace quellix {

QString Tfm_MemberCreditBill_Print::PayModeText(int payMode, const QString &extraName)
{
    switch (payMode) {
    case 1:
        return QStringLiteral("现金");
    case 6:
        return QStringLiteral("银行卡");
    case 8:
        return QStringLiteral("免单");
    case 10000:
        return QStringLiteral("混合结算");
    // Modes 21 to 30 use the name handed in; an id not covered, such as 5, gives empty text.
    default:
        return payMode >= 21 && payMode <= 30 ? extraName : QString();
    }
}

// The order matters to Render, which centres the first two entries.
QStringList Tfm_MemberCreditBill_Print::Lines(const Receipt &r)
{
    return {r.shopName,
            QStringLiteral("会员挂账还款单"),
            QStringLiteral("单    号：%1").arg(r.billCode),
            QStringLiteral("会员姓名：%1").arg(r.memberName),
            Format(QStringLiteral("金    额：%-0.2f"), {r.money}),
            QStringLiteral("结算方式：%1").arg(r.payModeText),
            QStringLiteral("制单时间：%1").arg(r.madeAt.toString(QStringLiteral("yyyy-MM-dd HH:mm"))),
            QStringLiteral("制 单 人：%1").arg(r.operatorName),
            QStringLiteral("电    话：%1").arg(r.shopPhone),
            QStringLiteral("地    址：%1").arg(r.shopAddress)};
}

void Tfm_MemberCreditBill_Print::Render(const Receipt &receipt, QPagedPaintDevice &device)
{
    // Set before painting begins, so the first page already has it. The margins leave 62 of the 68
    // mm for text.
    device.setPageLayout(QPageLayout(QPageSize(QSizeF(68, 297), QPageSize::Millimeter), QPageLayout::Portrait,
                                     QMarginsF(3, 3, 3, 3), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&device))
        throw Exception(QStringLiteral("打印机有问题：") + QStringLiteral("无法开始打印"));
    const QRect page = painter.viewport();
    // One and a half font heights per line, in device units: a height of 20 gives 30.
    const int lineHeight = painter.fontMetrics().height() * 3 / 2;
    int y = 0;
    const QStringList lines = Lines(receipt);
    for (int i = 0; i < lines.size(); ++i) {
        // The shop and the title are centred, the rest starts at the margin.
        const int flags = (i < 2 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop;
        painter.drawText(QRect(0, y, page.width(), lineHeight), flags, lines.at(i));
        y += lineHeight;
    }
    painter.end();
}

void Tfm_MemberCreditBill_Print::Print(const Receipt &receipt)
{
    // Checked first, so that a missing printer is reported with its own cause.
    if (QPrinterInfo::defaultPrinter().isNull())
        throw Exception(QStringLiteral("打印机有问题：") + QStringLiteral("未设置默认打印机"));
    QPrinter printer(QPrinterInfo::defaultPrinter());
    Render(receipt, printer);
}

} // namespace quellix
