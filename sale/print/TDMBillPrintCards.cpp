#include "sale/print/TDMBillPrint.h"

#include "core/tools/Exceptions.h"
#include "sale/print/ReceiptRoll.h"
#include "sale/print/ReceiptTemplate.h"
#include "sale/print/ReceiptTemplates.h"

#include <memory>

namespace quellix {

namespace {

// Asks the filler for every name the template reads; without a filler the
// bill prints its fixed texts only.
ReceiptTemplate::Data cardBillValues(const QString &templateText, const TDMBillPrint::ValueRequest &request)
{
    ReceiptTemplate::Data data;
    for (const QString &name : ReceiptTemplate::Names(templateText)) {
        QVariant value;
        if (request)
            request(name, value);
        data.values.insert(name, value);
    }
    return data;
}

void printCardBill(const QString &templateName, const TDMBillPrint::ValueRequest &request, const TDMBillPrint::DocumentEnd &end,
                   const ReceiptRoll::Layout &layout, QPagedPaintDevice *device)
{
    // The filler closes its row when the document ends, printed or not.
    const std::shared_ptr<void> closeAtEnd(nullptr, [&end](void *) {
        if (end)
            end();
    });
    const QString text = ReceiptTemplates::Load(templateName);
    const QString html = ReceiptTemplate::Expand(text, cardBillValues(text, request));
    ReceiptRoll::Print(html, device, layout);
}

} // namespace

void TDMBillPrint::PrintSaveMoneyBill(QPagedPaintDevice *device) const
{
    ReceiptRoll::Layout layout;
    const double *m = m_saveMoneyMargins;   // cm: left, right, top, bottom
    layout.marginsMm = QMarginsF(m[0] * 10, m[2] * 10, m[1] * 10, m[3] * 10);
    printCardBill(QStringLiteral("frxrprt_CardSaveMoney"), m_saveMoneyValue, m_saveMoneyEnd, layout, device);
}

void TDMBillPrint::PrintWithdrawalBill(QPagedPaintDevice *device) const
{
    printCardBill(QStringLiteral("frxrpt_Card_WithdrawalRecords"), m_withdrawalValue, m_withdrawalEnd, ReceiptRoll::Layout{}, device);
}

} // namespace quellix
