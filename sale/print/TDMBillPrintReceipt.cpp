/*
 * Collects what a settled or open sale bill holds, turns it into the values and row sets a receipt
 * template reads, and paints the result. LoadSaleReceipt does the database work and returns plain
 * data; PaintSaleReceipt adds the switches, texts, balances and formatted quantities, expands the
 * template of the current format and hands the HTML to ReceiptRoll. The printer, device and PDF
 * entries all end in PaintSaleReceipt and differ only in target and number of copies. The Chinese
 * keys tie the steps together: a key renamed in one place must be renamed in the other and in the
 * templates. SaleReceiptRefusal is a separate check that painting does not repeat, so callers have
 * to ask it first.
 */
#include "sale/print/TDMBillPrint.h"

#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Money.h"
#include "core/tools/ReplacingFile.h"
#include "members/MemberCreditBalance.h"
#include "sale/SaleSettings.h"
#include "sale/print/PrintRows.h"
#include "sale/print/ReceiptRoll.h"
#include "sale/print/ReceiptTemplate.h"
#include "sale/print/ReceiptTemplates.h"

#include <QBuffer>
#include <QPagedPaintDevice>
#include <QPdfWriter>

namespace quellix {

namespace {

namespace S = SaleSettings;
using P = ProfileSettings;

// The template of each receipt format of row 507.
QString receiptTemplateName(int format)
{
    // The numbers follow no order of width: 1 and 3 are both 58 mm, with 60 between them.
    // Format58One has no case of its own and shares the default with any unknown stored number, so
    // a value such as 9 still prints.
    switch (format) {
    case TDMBillPrint::OldFormat:
        return QStringLiteral("frxrprt_SaleBill");
    case TDMBillPrint::Format60:
        return QStringLiteral("frxprt_Sale60");
    case TDMBillPrint::Format58Two:
        return QStringLiteral("frxprt_SaleAll58");
    case TDMBillPrint::Format80:
        return QStringLiteral("frxprt_Sale80");
    default:
        return QStringLiteral("frxprt_Sale58");
    }
}

} // namespace

int TDMBillPrint::AfterSettlePrintMode() const
{
    // Read from the profile at each call and not held by LoadSettings, so a changed row takes
    // effect at the next settlement.
    return P::ReadInt(m_profile, S::AfterAccountPrint);
}

QString TDMBillPrint::SaleReceiptRefusal(int billId) const
{
    // The ifnull turns an empty intIsAccount into 0, so a null or invalid answer can only mean
    // that no such bill was read. An existing bill without the mark counts as open.
    const QVariant settled = m_db.scalar(QStringLiteral("select ifnull(intIsAccount,0) from Sale_Bill where intID=?"), {billId});
    if (!settled.isValid() || settled.isNull())
        return QStringLiteral("没有找到要打印的单据!");
    // The profile row is consulted only for an open bill; a settled one passes whatever the row
    // says.
    if (settled.toInt() == 0 && !P::ReadBool(m_profile, S::CanPrintSaleForNoAccount))
        return QStringLiteral("单据尚未结算,不能打印小票!");
    return QString();
}

TDMBillPrint::SaleReceiptData TDMBillPrint::LoadSaleReceipt(int billId) const
{
    SaleReceiptData data;
    // This lookup stands on its own, because painting can be called without SaleReceiptRefusal: an
    // unknown id ends here, before anything is painted.
    const QList<QVariantMap> bills = PrintRows::Read(m_db, QStringLiteral("select * from Sale_Bill where intID=?"), {billId});
    if (bills.isEmpty())
        throw Exception(QStringLiteral("没有找到要打印的单据!"));
    const QVariantMap &b = bills.first();
    const QList<QVariantMap> shops = PrintRows::Read(
        m_db, QStringLiteral("select vhrName, vhrAddress, vhrLinkMan, vhrLinkTel from UseCompany order by intID limit 1"), {});
    // With no shop row this is an empty map, and the shop's name, address and contacts print as
    // empty texts.
    const QVariantMap shop = shops.value(0);

    // The payment figures: sums over the bill's sale pay lines by mode.
    const QList<QVariantMap> pays = PrintRows::Read(
        m_db,
        QStringLiteral("select intPayMode, sum(ifnull(decPayMoney,0)) as decPayMoney, "
                       "sum(ifnull(decCashMoney, ifnull(decPayMoney,0))) as decCashMoney, "
                       "sum(ifnull(intPayTime,0)) as intPayTime, sum(ifnull(decAddCent,0)) as decAddCent "
                       "from Sale_BillPayDetails where intBillID=? and intType=1 group by intPayMode order by intPayMode"),
        {billId});
    // The query returns one row per mode, so an insert never replaces another. In the sums a pay
    // line without decCashMoney counts its decPayMoney as received.
    QHash<int, QVariantMap> byMode;
    double pointsEarned = 0;
    for (const QVariantMap &p : pays) {
        byMode.insert(p.value(QStringLiteral("intPayMode")).toInt(), p);
        // Points are added over every pay mode, also those that have no figure of their own on the
        // receipt.
        pointsEarned += p.value(QStringLiteral("decAddCent")).toDouble();
    }
    // A mode the bill did not use is missing from the map and yields 0 through the empty defaults,
    // so callers need no check.
    const auto paid = [&byMode](int mode) { return byMode.value(mode).value(QStringLiteral("decPayMoney")).toDouble(); };
    const auto received = [&byMode](int mode) { return byMode.value(mode).value(QStringLiteral("decCashMoney")).toDouble(); };
    const QList<QVariantMap> rests = PrintRows::Read(
        m_db,
        // A credit line (10) keeps the member's credit after it and a
        // present-money line (11) the present money: neither is the card's
        // balance. Outside a package bill the credit line's is what she owes
        // after this bill.
        QStringLiteral("select min(case when intPayMode not in (10,11) then decMoneyCardSurplus end) as decMoneyCardSurplus, "
                       "min(decBandCardSurplus) as decBandCardSurplus, "
                       "min(case when intPayMode=4 then intTimeCardSurplus end) as intTimeCardSurplus, "
                       "min(case when intPayMode=10 and decBandCardSurplus is null then decMoneyCardSurplus end) as decCreditSurplus "
                       "from Sale_BillPayDetails where intBillID=? and intType=1"),
        {billId});
    // An aggregate without group by always gives one row. min skips nulls and takes the lowest
    // balance: two card lines that left 80 and 50 give 50. A column stays null when no line
    // recorded such a balance.
    const QVariantMap rest = rests.value(0);

    // m is a reference into data, so each insert below fills the returned structure directly.
    QVariantMap &m = data.bill;
    m.insert(QStringLiteral("单位名称"), shop.value(QStringLiteral("vhrName")).toString());
    m.insert(QStringLiteral("地址"), shop.value(QStringLiteral("vhrAddress")).toString());
    m.insert(QStringLiteral("联系人"), shop.value(QStringLiteral("vhrLinkMan")).toString());
    m.insert(QStringLiteral("联系电话"), shop.value(QStringLiteral("vhrLinkTel")).toString());
    m.insert(QStringLiteral("单据号"), b.value(QStringLiteral("vhrBillCode")).toString());
    m.insert(QStringLiteral("附加号"), b.value(QStringLiteral("vhrAddCode")).toString());
    m.insert(QStringLiteral("会员卡号"), b.value(QStringLiteral("vhrBuyerCardCode")).toString());
    // Only a member's name is printed; a walk-in's typed name is not.
    m.insert(QStringLiteral("顾客姓名"),
             b.value(QStringLiteral("intBuyerType")).toInt() == 3 ? b.value(QStringLiteral("vhrBuyerName")).toString() : QString());
    // The credit balance after the bill when it put money on her credit,
    // else as the bill read it when the card was bound.
    const QVariant creditAfter = rest.value(QStringLiteral("decCreditSurplus"));
    m.insert(QStringLiteral("挂账余额"), creditAfter.isNull() || !creditAfter.isValid()
                                            ? b.value(QStringLiteral("decBalanceCredit")).toDouble()
                                            : MemberCreditBalance::OfSurplus(creditAfter.toDouble()));
    m.insert(QStringLiteral("会员卡余额"), rest.value(QStringLiteral("decMoneyCardSurplus")));
    m.insert(QStringLiteral("卡总余额"), rest.value(QStringLiteral("decBandCardSurplus")));
    const QVariant timesLeft = rest.value(QStringLiteral("intTimeCardSurplus"));
    // Null is kept as an empty value here too, so that "no counted card" differs from "0 times
    // left".
    m.insert(QStringLiteral("剩余次数"), timesLeft.isNull() ? QVariant() : QVariant(timesLeft.toInt()));
    m.insert(QStringLiteral("消费合计"), b.value(QStringLiteral("decSaleTotal")).toDouble());
    m.insert(QStringLiteral("折后合计"), b.value(QStringLiteral("decDiscountTotal")).toDouble());
    m.insert(QStringLiteral("优惠金额"), b.value(QStringLiteral("decPreferentialMoney")).toDouble());
    m.insert(QStringLiteral("应收"), b.value(QStringLiteral("decAccountReceivable")).toDouble());
    m.insert(QStringLiteral("现金实收"), received(1));
    // Change is the cash handed over less the cash booked: 100 received for 87.50 paid gives
    // 12.50. Without a cash line both are 0.
    m.insert(QStringLiteral("现金找零"), RoundMoney(received(1) - paid(1)));
    m.insert(QStringLiteral("卡内消费"), paid(2));
    // A number of uses, not an amount, hence intPayTime where the neighbours take money.
    const double times = byMode.value(4).value(QStringLiteral("intPayTime")).toDouble();
    m.insert(QStringLiteral("次卡消费"), times);
    m.insert(QStringLiteral("银行卡"), paid(6));
    m.insert(QStringLiteral("积分消费"), paid(3));
    m.insert(QStringLiteral("优惠券"), paid(5));
    m.insert(QStringLiteral("免单"), paid(8));
    m.insert(QStringLiteral("会员挂账"), paid(10));
    m.insert(QStringLiteral("计次结算额"), RoundMoney(paid(7)));
    m.insert(QStringLiteral("计次实收额"), RoundMoney(byMode.value(7).value(QStringLiteral("decCashMoney")).toDouble()));
    m.insert(QStringLiteral("ExtraPayMode21"), paid(21));
    m.insert(QStringLiteral("ExtraPayMode22"), received(22));
    m.insert(QStringLiteral("ExtraPayMode23"), paid(23));
    m.insert(QStringLiteral("ExtraPayMode24"), received(24));
    m.insert(QStringLiteral("ExtraPayMode25"), paid(25));
    const double jf = b.value(QStringLiteral("decJF")).toDouble();
    // The bill's own points win when positive; otherwise the sum from the pay lines is used. With
    // decJF at 0 and lines of 5 and 3, the receipt shows 8.
    m.insert(QStringLiteral("积分"), jf > 0 ? jf : pointsEarned);
    m.insert(QStringLiteral("制单人"), b.value(QStringLiteral("vhrFillMan")).toString());
    // Still the stored text at this point; PaintSaleReceipt replaces it with the printed form.
    m.insert(QStringLiteral("制单时间"), b.value(QStringLiteral("dtmFillDate")).toString());
    m.insert(QStringLiteral("说明"), b.value(QStringLiteral("vhrRemark")).toString());
    m.insert(QStringLiteral("员工"), b.value(QStringLiteral("vhrRemark")).toString());
    m.insert(QStringLiteral("intIsAccount"), b.value(QStringLiteral("intIsAccount")).toInt());
    m.insert(QStringLiteral("intBackOut"), b.value(QStringLiteral("intBackOut")).toInt());

    // The lines of the bill and of every bill merged into it.
    const QList<QVariantMap> lines = PrintRows::Read(
        m_db,
        QStringLiteral("select e.*, b.vhrBillCode, b.intIsAccount, b.intBackOut, "
                       "(select count(*) from Sale_PayItemTimeDetails t where t.intSaleEntryID=e.intID) as intTimePaidCount "
                       "from Sale_BillEntry e join Sale_Bill b on b.intID=e.intBillID "
                       "where e.intBillID in (select ? union all select intID from Sale_Bill where intParentBillID=?) "
                       "order by (e.intBillID<>?), e.intBillID, e.intID"),
        {billId, billId, billId});
    // The sort key (e.intBillID<>?) is 0 for the bill itself and 1 for the others, so its own
    // lines come first: bill 12 with bill 5 merged into it prints 12, then 5. Only bills whose
    // parent is this one are taken, not bills merged into those.
    for (const QVariantMap &e : lines) {
        QVariantMap l;
        const double amount = e.value(QStringLiteral("decAmount")).toDouble();
        const double listPrice = e.value(QStringLiteral("decOrgPrice")).toDouble();
        // The amount before discount uses the list price when there is one: 20 * 3 = 60. Without a
        // list price the line's decTotal stands in.
        const double money = listPrice > 0 ? RoundMoney(listPrice * amount) : e.value(QStringLiteral("decTotal")).toDouble();
        const double discounted = e.value(QStringLiteral("decDiscountTotal")).toDouble();
        l.insert(QStringLiteral("intIsAccount"), e.value(QStringLiteral("intIsAccount")).toInt());
        l.insert(QStringLiteral("intBackOut"), e.value(QStringLiteral("intBackOut")).toInt());
        l.insert(QStringLiteral("单据号"), e.value(QStringLiteral("vhrBillCode")).toString());
        l.insert(QStringLiteral("项目编码"), e.value(QStringLiteral("vhrItemCode")).toString());
        l.insert(QStringLiteral("项目名称"), e.value(QStringLiteral("vhrItemName")).toString());
        l.insert(QStringLiteral("数据类型"), e.value(QStringLiteral("intItemType")).toInt());
        l.insert(QStringLiteral("项目分类"), e.value(QStringLiteral("vhrItemType")).toString());
        l.insert(QStringLiteral("规格"), e.value(QStringLiteral("vhrSpec")).toString());
        l.insert(QStringLiteral("型号"), e.value(QStringLiteral("vhrModel")).toString());
        l.insert(QStringLiteral("单位"), e.value(QStringLiteral("vhrUnitName")).toString());
        l.insert(QStringLiteral("数量"), amount);
        l.insert(QStringLiteral("单价"), e.value(QStringLiteral("decPrice")).toDouble());
        l.insert(QStringLiteral("原单价"), listPrice);
        l.insert(QStringLiteral("金额"), money);
        l.insert(QStringLiteral("折扣"), e.value(QStringLiteral("decDiscount")).toDouble());
        l.insert(QStringLiteral("折扣金额"), discounted);
        l.insert(QStringLiteral("服务员工"), e.value(QStringLiteral("vhrEmployeeName")).toString());
        // This is the key by which PaintSaleReceipt finds the line's serving employees.
        l.insert(QStringLiteral("intID"), e.value(QStringLiteral("intID")).toInt());
        // With 60 before discount and 48 after it, the line saves 12. A line sold above its list
        // price gives a negative figure, which lowers the total saving.
        l.insert(QStringLiteral("节省"), RoundMoney(money - discounted));
        // True as soon as one Sale_PayItemTimeDetails row refers to the line; the setting that
        // hides money depends on it.
        l.insert(QStringLiteral("计次项目"), e.value(QStringLiteral("intTimePaidCount")).toInt() > 0);
        data.lines << l;
    }

    // Covers the pay lines of this bill only, not of merged bills, and leaves out items with
    // nothing left. The left join keeps a remaining count even when its sale line is not found;
    // the item name is then null.
    data.timeRests = PrintRows::Read(
        m_db,
        QStringLiteral("select e.vhrItemName as 项目, t.decTimeSurplus as 剩余次数 from Sale_PayItemTimeDetails t "
                       "join Sale_BillPayDetails p on p.intID=t.intPayDetailID "
                       "left join Sale_BillEntry e on e.intID=t.intSaleEntryID "
                       "where p.intBillID=? and p.intType=1 and ifnull(t.decTimeSurplus,0)>0 order by t.intID"),
        {billId});

    // Uses the same set of bills as the lines above, so merged lines get their employees too. One
    // row comes back per employee and line, and the sort keeps the printed order of names the same
    // on each reprint.
    data.employees = PrintRows::Read(
        m_db,
        QStringLiteral("select s.intSaleEntryID as intID, s.vhrEmployeeName, s.bitIsAssigner from Sale_EntryEmployee s "
                       "join Sale_BillEntry e on e.intID=s.intSaleEntryID "
                       "where e.intBillID in (select ? union all select intID from Sale_Bill where intParentBillID=?) "
                       "order by s.intSaleEntryID, s.vhrEmployeeName, s.bitIsAssigner"),
        {billId, billId});
    return data;
}

void TDMBillPrint::RenderSaleReceipt(int billId, QPagedPaintDevice &device, int copies) const
{
    // Taking the device by reference keeps this entry away from the default printer, which
    // PaintSaleReceipt chooses on a null pointer.
    PaintSaleReceipt(billId, &device, copies);
}

void TDMBillPrint::PaintSaleReceipt(int billId, QPagedPaintDevice *device, int copies) const
{
    // Read afresh for every call, so a reprint shows the bill as it is now stored. All copies of
    // one call share this data.
    const SaleReceiptData data = LoadSaleReceipt(billId);
    ReceiptTemplate::Data t;
    t.values = data.bill;
    // v refers to the template's copy of the values; the inserts below leave data.bill as it was
    // loaded.
    QVariantMap &v = t.values;
    // Pairs each name the template tests with its switch. GetVisible answers from memory, so these
    // follow LoadSettings and SetVisible, while the two switches after the loop are read from the
    // profile at print time.
    for (const auto &[name, row] : {std::pair{"显示顾客签字", &S::MemberSignVisible}, std::pair{"显示说明", &S::PrintSaleBillRemarkVisible},
                                     std::pair{"显示单位", &S::PrintSaleBillUnitVisible}, std::pair{"显示员工", &S::PrintSaleBillEmployeeVisible},
                                     std::pair{"显示附加号", &S::PrintSaleBillAddCodeVisible},
                                     std::pair{"显示优惠金额", &S::PrintSaleBillPreferentialMoneyVisible},
                                     std::pair{"显示应收金额", &S::PrintSaleBillAccountReceivableVisible},
                                     std::pair{"显示消费日期", &S::PrintSaleBillFillDateVisible},
                                     std::pair{"显示电话", &S::PrintSaleBillLinkTelVisible},
                                     std::pair{"显示地址", &S::PrintSaleBillAddressVisible}})
        v.insert(QString::fromUtf8(name), GetVisible(*row));
    v.insert(QStringLiteral("显示计次结算额"), P::ReadBool(m_profile, S::SalePrintPCardTPMVisible));
    v.insert(QStringLiteral("显示计次实收额"), P::ReadBool(m_profile, S::SalePrintPCardTRMVisible));
    v.insert(QStringLiteral("页脚"), m_footer);
    // An emptied title would leave the names without a heading, so a fixed one takes its place.
    v.insert(QStringLiteral("员工标题"), m_employeeTitle.isEmpty() ? QStringLiteral("员工:") : m_employeeTitle);
    v.insert(QStringLiteral("有计次项目"), !data.timeRests.isEmpty());

    // A package card's bill shows the balance row 223 asks for; a money
    // card's bill its money left.
    const QVariant total = v.value(QStringLiteral("卡总余额"));
    const QVariant money = v.value(QStringLiteral("会员卡余额"));
    if (!total.isNull()) {
        // With a total of 300 and card money of 120, setting 0 prints 300 and setting 1 prints
        // 120. Any other setting adds neither heading nor balance. The total is tested before the
        // money because a package bill may carry both.
        switch (P::ReadInt(m_profile, S::SalePrintPCBType)) {
        case 0:
            v.insert(QStringLiteral("余额标题"), QStringLiteral("卡总余额:"));
            v.insert(QStringLiteral("余额"), total.toDouble());
            break;
        case 1:
            v.insert(QStringLiteral("余额标题"), QStringLiteral("卡金余额:"));
            v.insert(QStringLiteral("余额"), money.toDouble());
            break;
        default:
            break;
        }
    } else if (!money.isNull()) {
        v.insert(QStringLiteral("余额标题"), QStringLiteral("卡余额:"));
        v.insert(QStringLiteral("余额"), money.toDouble());
    }
    // Has to come after the bill's values are copied, since it overwrites the stored text under
    // the same key.
    v.insert(QStringLiteral("制单时间"), PrintRows::DateText(v.value(QStringLiteral("制单时间"))));

    // The extra pay modes print under their own names.
    QList<QVariantMap> extras;
    // Reaches from mode 21 to 30, while the single ExtraPayMode values of the bill stop at 25. The
    // amounts are what was paid, not what was handed over.
    const QList<QVariantMap> extraPays = PrintRows::Read(
        m_db,
        QStringLiteral("select intPayMode, sum(ifnull(decPayMoney,0)) as decPayMoney from Sale_BillPayDetails "
                       "where intBillID=? and intType=1 and intPayMode between 21 and 30 group by intPayMode order by intPayMode"),
        {billId});
    for (const QVariantMap &p : extraPays) {
        const int mode = p.value(QStringLiteral("intPayMode")).toInt();
        QString name = m_host.PayModeName(mode);
        // The amount must still appear when the host knows no name for the mode, so it gets a
        // general label.
        if (name.isEmpty())
            name = QStringLiteral("其他结算");
        extras << QVariantMap{{QStringLiteral("名称"), name}, {QStringLiteral("金额"), p.value(QStringLiteral("decPayMoney")).toDouble()}};
    }
    t.sets.insert(QStringLiteral("其他结算方式"), extras);

    // Serving employees by line, the designated ones marked.
    QHash<int, QStringList> staff;
    for (const QVariantMap &e : data.employees) {
        QString name = e.value(QStringLiteral("vhrEmployeeName")).toString();
        if (e.value(QStringLiteral("bitIsAssigner")).toInt() != 0)
            name += m_assignerStr;
        // The first access creates the line's list and later ones append, in the order of the
        // query. With "*" as the mark, a plain A and a designated B on one line become "A" and
        // "B*".
        staff[e.value(QStringLiteral("intID")).toInt()] << name;
    }
    // Read once before the loop, so all lines of a receipt follow the same setting.
    const bool itemMoney = P::ReadBool(m_profile, S::PCardItemSalePrintMoney);
    QList<QVariantMap> lines;
    double savings = 0;
    // l is a copy on purpose: the loaded lines keep their numbers while the printed ones are
    // reformatted.
    for (QVariantMap l : data.lines) {
        const QStringList names = staff.value(l.value(QStringLiteral("intID")).toInt());
        // A line without rows in the employee table falls back to the name stored on the line
        // itself, which gets no mark.
        l.insert(QStringLiteral("员工列表"), names.isEmpty() ? l.value(QStringLiteral("服务员工")).toString() : names.join(QLatin1Char(' ')));
        l.insert(QStringLiteral("数量"), PrintRows::Quantity(l.value(QStringLiteral("数量")).toDouble()));
        // Items paid from a package card's counted items may keep their
        // money off the receipt.
        const bool hideMoney = !itemMoney && l.value(QStringLiteral("计次项目")).toBool();
        // Only the printed amount is blanked. The discounted amount stays in the row, and the
        // saving below counts hidden lines as well.
        l.insert(QStringLiteral("打印金额"), hideMoney ? QVariant(QString()) : l.value(QStringLiteral("折扣金额")));
        savings += l.value(QStringLiteral("节省")).toDouble();
        lines << l;
    }
    // Adds the bill's own reduction to the savings of the lines: lines saving 12 and 3 with a
    // reduction of 5 give 20.
    v.insert(QStringLiteral("总节省"), RoundMoney(savings + v.value(QStringLiteral("优惠金额")).toDouble()));
    // The same rows go in under two names, so a template may loop over either.
    t.sets.insert(QStringLiteral("收银单明细表"), lines);
    t.sets.insert(QStringLiteral("收银明细"), lines);
    QList<QVariantMap> rests;
    for (QVariantMap r : data.timeRests) {
        r.insert(QStringLiteral("剩余次数"), PrintRows::Quantity(r.value(QStringLiteral("剩余次数")).toDouble()));
        rests << r;
    }
    t.sets.insert(QStringLiteral("会员卡剩余次数"), rests);

    // Expansion reads the values and sets as they stand, so everything the template needs has to
    // be inserted above this line.
    const QString html = ReceiptTemplate::Expand(ReceiptTemplates::Load(receiptTemplateName(m_format)), t);
    ReceiptRoll::Layout layout;
    // Settings are in cm and the layout in mm: the default width of 5.6 becomes 56.
    layout.widthMm = m_width * 10;
    // QMarginsF takes left, top, right, bottom, which is not the order in which the settings are
    // declared.
    layout.marginsMm = QMarginsF(m_left * 10, m_top * 10, m_right * 10, m_bottom * 10);
    layout.emptyRows = m_nullRow;
    ReceiptRoll::Print(html, device, layout, copies);
}

void TDMBillPrint::PrintSaleReceipt(int billId) const
{
    // The number of copies is read at each print and is not held in memory. The null device
    // selects the default printer.
    PaintSaleReceipt(billId, nullptr, P::ReadInt(m_profile, S::SalePrintCopies));
}

void TDMBillPrint::PrintSaleReceiptToPdf(int billId, const QString &fileName) const
{
    // The printer's own file writer does not check its writes: the PDF is
    // made in memory and replaces the file whole, or the old one stays.
    QBuffer pdf;
    // The buffer has to be open for writing before the writer starts on it.
    pdf.open(QIODevice::WriteOnly);
    {
        // The inner block ends the writer's life before the buffer is read, so nothing can still
        // write to it when its data is taken.
        QPdfWriter writer(&pdf);
        writer.setResolution(1200);
        // One copy whatever the copies setting says. If loading or painting throws, Replace is
        // never reached and an existing file is left alone.
        RenderSaleReceipt(billId, writer, 1);
    }
    ReplacingFile::Replace(fileName, pdf.data());
}

} // namespace quellix
