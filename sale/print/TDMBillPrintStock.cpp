/*
 * Prints one stock bill: its row and its entry rows are read from the database, totals and display
 * texts are added, and the result is expanded into a template and sent to the device. Names the
 * data does not supply are offered to m_stockValue, which has to happen between loading the
 * template and expanding it. The template's name also decides the paper. An unknown template or
 * bill raises an Exception, and m_stockEnd is still called then.
 */
#include "sale/print/TDMBillPrint.h"

#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "sale/print/PrintRows.h"
#include "sale/print/ReceiptRoll.h"
#include "sale/print/ReceiptTemplate.h"
#include "sale/print/ReceiptTemplates.h"

#include <memory>

namespace quellix {

namespace {

// The paper a stock template's name ends with: a 58 mm roll, B5, the
// 22 x 14 cm continuous form, else A4.
ReceiptRoll::Layout stockBillPaper(const QString &templateName)
{
    ReceiptRoll::Layout layout;
    if (templateName.endsWith(QStringLiteral("_58"))) {
        // The roll returns before margins, font and sheet height are set, so these keep the
        // defaults of ReceiptRoll::Layout.
        layout.widthMm = 58;
        return layout;
    }
    layout.marginsMm = QMarginsF(10, 10, 10, 10);
    layout.fontPoints = 10;
    if (templateName.endsWith(QStringLiteral("_B5"))) {
        layout.widthMm = 176;
        layout.sheetHeightMm = 250;
    } else if (templateName.endsWith(QStringLiteral("_2214"))) {
        layout.widthMm = 220;
        layout.sheetHeightMm = 140;
    } else {
        layout.widthMm = 210;
        layout.sheetHeightMm = 297;
    }
    return layout;
}

} // namespace

void TDMBillPrint::PrintStockBill(const QString &templateName, int billId, QPagedPaintDevice *device) const
{
    // The stock data module's filler hears the end whatever happened.
    const std::shared_ptr<void> endAtExit(nullptr, [this](void *) {
        // A shared_ptr runs its custom deleter even for a null pointer, so this body runs on
        // return and on an exception alike. Being declared first, it is destroyed last, after the
        // bill's data.
        if (m_stockEnd)
            m_stockEnd();
    });
    if (!ReceiptTemplates::StockBillNames().contains(templateName))
        throw Exception(QStringLiteral("没有找到单据格式：") + templateName);
    const QList<QVariantMap> bills = PrintRows::Read(m_db, QStringLiteral("select * from Material_Bill where intID=?"), {billId});
    if (bills.isEmpty())
        throw Exception(QStringLiteral("没有找到要打印的单据!"));
    ReceiptTemplate::Data data;
    data.values = bills.first();
    // A reference into data, so each insert below reaches the template. The row in bills stays as
    // it was read, without the added titles and totals.
    QVariantMap &v = data.values;
    v.insert(QStringLiteral("单位名称"),
             m_db.scalar(QStringLiteral("select vhrName from UseCompany order by intID limit 1"), {}, QString()).toString());
    v.insert(QStringLiteral("单据标题"), QStringLiteral("库房单据"));
    v.insert(QStringLiteral("单据日期"), PrintRows::DateText(v.value(QStringLiteral("dtmBillDate"))));
    QList<QVariantMap> lines =
        PrintRows::Read(m_db, QStringLiteral("select * from Material_BillEntry where intBillID=? order by intID"), {billId});
    double amount = 0, total = 0;
    for (QVariantMap &l : lines) {
        // A null or missing field counts as 0. Two lines with decAmount 2 and 3 and decTotal 10.5
        // and 4.5 give amount 5 and total 15.
        amount += l.value(QStringLiteral("decAmount")).toDouble();
        total += l.value(QStringLiteral("decTotal")).toDouble();
        l.insert(QStringLiteral("数量"), PrintRows::Quantity(l.value(QStringLiteral("decAmount")).toDouble()));
        l.insert(QStringLiteral("decPrice"), l.value(QStringLiteral("decPrice")).toDouble());
        l.insert(QStringLiteral("decTotal"), l.value(QStringLiteral("decTotal")).toDouble());
    }
    v.insert(QStringLiteral("合计数量"), PrintRows::Quantity(amount));
    v.insert(QStringLiteral("合计金额"), total);
    // The same rows go in under two names, so a template may use either. The line sets are copied
    // here and therefore have to come after the loop that completes them.
    data.sets.insert(QStringLiteral("库房单据"), bills);
    data.sets.insert(QStringLiteral("单据主表"), bills);
    data.sets.insert(QStringLiteral("库房明细"), lines);
    data.sets.insert(QStringLiteral("单据明细表"), lines);

    const QString text = ReceiptTemplates::Load(templateName);
    // What the bill's data sets do not hold, the stock module may fill.
    if (m_stockValue) {
        for (const QString &name : ReceiptTemplate::Names(text)) {
            // A key that exists counts as held, even with a null value. The first line stands for
            // the others because they share one select; with no lines, the entry fields' names are
            // asked for too.
            if (v.contains(name) || (!lines.isEmpty() && lines.first().contains(name)))
                continue;
            QVariant value;
            m_stockValue(name, value);
            if (value.isValid())
                v.insert(name, value);
        }
    }
    const QString html = ReceiptTemplate::Expand(text, data);
    ReceiptRoll::Print(html, device, stockBillPaper(templateName));
}

} // namespace quellix
