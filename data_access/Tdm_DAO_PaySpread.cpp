// Which payment paid how much of each line of a sale bill, and the
// counted-item links of one payment line.
#include "Tdm_DAO.h"

#include "core/tools/Tvx_StrTools.h"

#include <cmath>
#include <vector>

namespace quellix {

namespace {

// The open amount of every bill line (of the bill and the bills merged into
// it) that no counted-item payment paid: its amount less its tied share.
const QString kOpenEntriesSql = QStringLiteral(
    "select a.intID, ifnull(a.decDiscountTotal,0) - ifnull((select sum(p.decMoney) from Sale_ItemPayDetails p "
    " where (p.intSaleEntryID=a.intID) and (p.intSpecifyMode=1)),0) as decOpen "
    "from Sale_BillEntry a inner join Sale_Bill b on a.intBillID=b.intID "
    "where ((b.intID=@intBillID) or (b.intParentBillID=@intBillID)) "
    "and (not exists (select 1 from Sale_PayItemTimeDetails t where t.intSaleEntryID=a.intID)) "
    "and (ifnull(a.decDiscountTotal,0) - ifnull((select sum(p.decMoney) from Sale_ItemPayDetails p "
    " where (p.intSaleEntryID=a.intID) and (p.intSpecifyMode=1)),0) >= 0.01) "
    "order by a.intID");

// The open amount of every payment line of the sale bill except counted
// settlement: its amount less its tied shares. Only sale-bill lines: deposit
// and repayment lines share the table and may carry the same bill key.
const QString kOpenLinesSql = QStringLiteral(
    "select a.intID, ifnull(a.decPayMoney,0) - ifnull((select sum(p.decMoney) from Sale_ItemPayDetails p "
    " inner join Sale_BillEntry e on p.intSaleEntryID=e.intID inner join Sale_Bill b on e.intBillID=b.intID "
    " where (p.intPayDetailID=a.intID) and (p.intSpecifyMode=1) "
    " and ((b.intID=@intBillID) or (b.intParentBillID=@intBillID))),0) as decOpen "
    "from Sale_BillPayDetails a where (a.intBillID=@intBillID) and (a.intType=1) and (a.intPayMode<>7) "
    "order by a.intID");

struct Open
{
    int id;
    double amount;
};

std::vector<Open> readOpen(Tdm_DAO &dao, const QString &sql, int billId)
{
    std::vector<Open> rows;
    DaoStatement &s = dao.Statement(sql);
    Tdm_DAO::SetParam(s, QStringLiteral("intBillID"), billId);
    DaoCursor c = s.open();
    while (c.next())
        rows.push_back(Open{c.value(0).toInt(), c.value(1).toDouble()});
    return rows;
}

} // namespace

void Tdm_DAO::RebuildItemPayDetails(int billId)
{
    RunInOwnTrans([&] {
        execWith(QStringLiteral("delete from Sale_ItemPayDetails where (intSpecifyMode<>1) and (intSaleEntryID in "
                                "(select a.intID from Sale_BillEntry a inner join Sale_Bill b on a.intBillID=b.intID "
                                "where (b.intID=:intBillID) or (b.intParentBillID=:intBillID2)))"),
                 {{QStringLiteral("intBillID"), billId}, {QStringLiteral("intBillID2"), billId}});
        const std::vector<Open> entries = readOpen(*this, kOpenEntriesSql, billId);
        if (entries.empty())
            return;
        double total = 0;
        for (const Open &e : entries)
            total += e.amount;
        std::vector<Open> lines;
        for (const Open &l : readOpen(*this, kOpenLinesSql, billId))
            if (l.amount >= 0.01)
                lines.push_back(l);
        for (const Open &line : lines) {
            for (const Open &entry : entries) {
                const double share = entry.amount * line.amount / total;
                if (std::abs(share) < 1e-9)
                    continue;
                execWith(QStringLiteral("insert into Sale_ItemPayDetails (intSaleEntryID, intPayDetailID, intSpecifyMode, "
                                        "decMoney) values (:intSaleEntryID, :intPayDetailID, 2, :decMoney)"),
                         {{QStringLiteral("intSaleEntryID"), entry.id},
                          {QStringLiteral("intPayDetailID"), line.id},
                          {QStringLiteral("decMoney"), share}});
            }
        }
    });
}

void Tdm_DAO::DeletePayItemTimeDetails(int payDetailId)
{
    execWith(QStringLiteral("delete from Sale_PayItemTimeDetails where intPayDetailID=:intPayDetailID"),
             {{QStringLiteral("intPayDetailID"), payDetailId}});
}

QStringList Tdm_DAO::GetPayItemTimeDetailIds(int payDetailId)
{
    QStringList list;
    DaoCursor c = openWith(QStringLiteral("select intAccountDetailID, ifnull(vhrBookingKey,'') from Sale_PayItemTimeDetails "
                                          "where intPayDetailID=:intPayDetailID order by intID"),
                           {{QStringLiteral("intPayDetailID"), payDetailId}});
    while (c.next()) {
        QString line;
        Tvx_StrTools::SetParamValue(line, QStringLiteral("DetailID"), c.value(0).toString());
        // The settling run's key of the detail, which its cancel names.
        if (const QString key = c.value(1).toString(); !key.isEmpty())
            Tvx_StrTools::SetParamValue(line, QStringLiteral("BookingKey"), key);
        list << line;
    }
    return list;
}

} // namespace quellix
