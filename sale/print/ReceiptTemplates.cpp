/*
 * Holds the built-in bill texts and decides which text a template name stands for. The sale
 * receipts are put together from a shared head, one of three line tables and a shared tail; the
 * card, stock and old sale bills are complete texts of their own. builtInTemplates gathers them in
 * one table, which serves both as the list of accepted names and as the fallback when the shop has
 * no file. Load checks a name against that table first, then looks in the folder. The texts are
 * only returned here; their fields and blocks are still unfilled.
 */
#include "sale/print/ReceiptTemplates.h"

#include "core/tools/Exceptions.h"
#include "core/tools/ProgramHome.h"

#include <QFile>
#include <QHash>

namespace quellix {

namespace {

// The parts every sale receipt shares: shop, bill, customer and card.
const char *const kSaleHead = R"(<p align="center"><b>{单位名称}</b></p>
<p align="center">收银单</p>
<p>单号:{单据号}</p>
<!--if 显示附加号--><!--if 附加号--><p>附加号:{附加号}</p><!--end--><!--end-->
<!--if 显示消费日期--><p>日期:{制单时间}</p><!--end-->
<!--if 顾客姓名--><p>顾客:{顾客姓名}</p><!--end-->
<!--if 会员卡号--><p>卡号:{会员卡号}</p><!--end-->
<!--if 余额标题--><p>{余额标题}{余额}</p><!--end-->
<hr>
)";

// Payments, rests, points and the closing lines of the 58/60/80 receipts.
const char *const kSaleTail = R"(<hr>
<p>合计:{消费合计}</p>
<!--if 显示优惠金额--><!--if 优惠金额--><p>优惠:{优惠金额}</p><!--end--><!--end-->
<!--if 显示应收金额--><p>应收:{应收}</p><!--end-->
<!--if 卡内消费--><p>储值卡消费:{卡内消费}</p><!--end-->
<!--if 次卡消费--><p>次卡消费:{次卡消费}</p><!--end-->
<!--if 银行卡--><p>银行卡消费:{银行卡}</p><!--end-->
<!--if 积分消费--><p>积分冲减:{积分消费}</p><!--end-->
<!--if 优惠券--><p>优惠券:{优惠券}</p><!--end-->
<!--if 免单--><p>免单:{免单}</p><!--end-->
<!--if 会员挂账--><p>会员挂账:{会员挂账}</p><!--end-->
<!--if 显示计次结算额--><!--if 计次结算额--><p>计次结算额:{计次结算额}</p><!--end--><!--end-->
<!--if 显示计次实收额--><!--if 计次实收额--><p>计次实收额:{计次实收额}</p><!--end--><!--end-->
<!--each 其他结算方式--><p>{名称}:{金额}</p><!--end-->
<!--if 现金实收--><p>现金实收:{现金实收}</p><p>找零:{现金找零}</p><!--end-->
<!--if 剩余次数--><p>剩余次数:{剩余次数}</p><!--end-->
<!--if 有计次项目--><table width="100%" cellspacing="0" cellpadding="0">
<tr><td>计次项目</td><td align="right">剩余次数</td></tr>
<!--each 会员卡剩余次数--><tr><td>{项目}</td><td align="right">{剩余次数}</td></tr><!--end-->
</table><!--end-->
<hr>
<!--if 显示电话--><!--if 联系电话--><p>电话:{联系电话}</p><!--end--><!--end-->
<!--if 显示地址--><!--if 地址--><p>地址:{地址}</p><!--end--><!--end-->
<!--if 积分--><p>本次积分:{积分}</p><!--end-->
<!--if 挂账余额--><p>挂账余额:{挂账余额}</p><!--end-->
<!--if 显示说明--><!--if 说明--><p>说明:{说明}</p><!--end--><!--end-->
<!--if 显示顾客签字--><p>顾客签字: ___________</p><!--end-->
<p align="center">{页脚}</p>
)";

// Narrow rolls: the item on its own line, its figures below, so no column
// runs into the next one.
const char *const kSaleLinesNarrow = R"(<table width="100%" cellspacing="0" cellpadding="0">
<tr><td>项目</td><td align="right">数量</td><td align="right">金额</td></tr>
<!--each 收银单明细表--><tr><td colspan="3">{项目名称}<!--if 显示单位--><!--if 单位-->({单位})<!--end--><!--end--></td></tr>
<tr><td></td><td align="right">{数量}</td><td align="right">{打印金额}</td></tr>
<!--if 显示员工--><!--if 员工列表--><tr><td colspan="3">{员工标题}{员工列表}</td></tr><!--end--><!--end-->
<!--end--></table>
)";

// For rolls with room for four columns: name, quantity, price and amount share one row. The
// employee row spans all four, so its colspan must follow when a column is added or removed. The
// table opens and closes within this text because head and tail are joined directly around it.
const char *const kSaleLinesWide = R"(<table width="100%" cellspacing="0" cellpadding="0">
<tr><td>项目</td><td align="right">数量</td><td align="right">单价</td><td align="right">金额</td></tr>
<!--each 收银单明细表--><tr><td>{项目名称}<!--if 显示单位--><!--if 单位-->({单位})<!--end--><!--end--></td>
<td align="right">{数量}</td><td align="right">{单价}</td><td align="right">{打印金额}</td></tr>
<!--if 显示员工--><!--if 员工列表--><tr><td colspan="4">{员工标题}{员工列表}</td></tr><!--end--><!--end-->
<!--end--></table>
)";

// With list price, discount rate and what each line saved.
const char *const kSaleLinesSavings = R"(<table width="100%" cellspacing="0" cellpadding="0">
<!--each 收银单明细表--><tr><td colspan="2">{项目名称}<!--if 显示单位--><!--if 单位-->({单位})<!--end--><!--end--> x{数量}</td></tr>
<tr><td>原价:{金额}</td><td align="right">折扣:{折扣}</td></tr>
<tr><td>金额:{打印金额}</td><td align="right">节省:{节省}</td></tr>
<!--if 显示员工--><!--if 员工列表--><tr><td colspan="2">{员工标题}{员工列表}</td></tr><!--end--><!--end-->
<!--end--></table>
<p>共节省:{总节省}</p>
)";

// Complete by itself, without the shared head and tail, so a change to those does not reach it. It
// has no conditions: a missing value leaves its caption with nothing behind it. The total comes
// from a different field than the one in the shared tail.
const char *const kOldSaleBill = R"(<p align="center">收银单</p>
<p>单号:{单据号}</p><p>日期:{制单时间}</p>
<table width="100%" cellspacing="0" cellpadding="0">
<tr><td>项目</td><td align="right">数量</td><td align="right">金额</td></tr>
<!--each 收银单明细表--><tr><td>{项目名称}</td><td align="right">{数量}</td><td align="right">{打印金额}</td></tr><!--end-->
<tr><td>合计</td><td></td><td align="right">{折后合计}</td></tr>
</table>
)";

// The fields stand without captions, so any caption has to come inside the value. Apart from the
// amount on account, which has a condition, a missing value leaves an empty paragraph.
const char *const kCardSaveMoney = R"(<p align="center"><b>{单位名称}</b></p>
<p align="center">会员卡充值单</p>
<p>{单据号}</p><p>{充值时间}</p><p>{会员卡号}</p><p>{顾客姓名}</p><p>{卡类型}</p><p>{充值金额}</p><p>{实收金额}</p>
<p>{结算方式}</p><!--if 挂账金额--><p>{挂账金额}</p><!--end--><p>{卡余额}</p><p>{联系电话}</p><p>{联系地址}</p>
)";

// Built like the top-up bill, with bare fields, but without conditions or data sets, so the main
// values alone fill it.
const char *const kCardWithdrawal = R"(<p align="center"><b>{单位名称}</b></p>
<p align="center">会员卡取款单</p>
<p>{单据号}</p><p>{取款时间}</p><p>{会员卡号}</p><p>{顾客姓名}</p><p>{卡类型}</p><p>{取款金额}</p><p>{卡余额}</p>
<p>{联系电话}</p><p>{联系地址}</p>
)";

// The stock bills: the bill row's columns and its lines, "库房单据" and
// "库房明细" (the older templates call them "单据主表" and "单据明细表").
const char *const kStockBill = R"(<p align="center"><b>{单位名称}</b></p>
<p align="center">{单据标题}</p>
<p>单号:{vhrBillCode}</p><p>日期:{单据日期}</p>
<!--if vhrCustomOwnerName--><p>往来单位:{vhrCustomOwnerName}</p><!--end-->
<!--if vhrCustomEmployeeName--><p>经手人:{vhrCustomEmployeeName}</p><!--end-->
<table width="100%" cellspacing="0" cellpadding="0">
<tr><td>名称</td><td align="right">数量</td><td align="right">单价</td><td align="right">金额</td></tr>
<!--each 库房明细--><tr><td>{vhrMaterialName}<!--if vhrSpec--> {vhrSpec}<!--end--></td><td align="right">{数量}{vhrUnitName}</td>
<td align="right">{decPrice}</td><td align="right">{decTotal}</td></tr><!--end-->
<tr><td>合计</td><td align="right">{合计数量}</td><td></td><td align="right">{合计金额}</td></tr>
</table>
<!--if vhrRemark--><p>说明:{vhrRemark}</p><!--end-->
<p>制单人:{vhrCreateMan}<!--if vhrAuditMan--> 审核人:{vhrAuditMan}<!--end--></p>
)";

// The table is built on the first call and kept for the life of the program, so the returned
// reference stays valid. Names match exactly, and their prefixes are not uniform ("frxrprt_",
// "frxprt_", "frxrpt_"), so a new entry must be spelled just as callers ask for it.
const QHash<QString, QString> &builtInTemplates()
{
    static const QHash<QString, QString> all = [] {
        // The literals are decoded as UTF-8, so this source must stay in that encoding or the
        // Chinese names would no longer match the data's fields.
        const QString head = QString::fromUtf8(kSaleHead);
        const QString tail = QString::fromUtf8(kSaleTail);
        QHash<QString, QString> t;
        t.insert(QStringLiteral("frxrprt_SaleBill"), QString::fromUtf8(kOldSaleBill));
        // The 58 and 60 receipts share one text: it names no paper width, and its tables take the
        // full width they are given. A change to the narrow lines therefore shows in all four of
        // these names.
        t.insert(QStringLiteral("frxrprt_SaleBill58"), head + QString::fromUtf8(kSaleLinesNarrow) + tail);
        t.insert(QStringLiteral("frxrprt_SaleBill60"), head + QString::fromUtf8(kSaleLinesNarrow) + tail);
        t.insert(QStringLiteral("frxprt_Sale58"), head + QString::fromUtf8(kSaleLinesNarrow) + tail);
        t.insert(QStringLiteral("frxprt_Sale60"), head + QString::fromUtf8(kSaleLinesNarrow) + tail);
        t.insert(QStringLiteral("frxprt_Sale80"), head + QString::fromUtf8(kSaleLinesWide) + tail);
        t.insert(QStringLiteral("frxprt_SaleAll58"), head + QString::fromUtf8(kSaleLinesSavings) + tail);
        t.insert(QStringLiteral("frxrprt_CardSaveMoney"), QString::fromUtf8(kCardSaveMoney));
        t.insert(QStringLiteral("frxrpt_Card_WithdrawalRecords"), QString::fromUtf8(kCardWithdrawal));
        // Runs while the table is still being built, so StockBillNames must not call Load or
        // builtInTemplates itself. All of these names get the same text, whatever paper size the
        // name ends in.
        for (const QString &name : ReceiptTemplates::StockBillNames())
            t.insert(name, QString::fromUtf8(kStockBill));
        return t;
    }();
    return all;
}

} // namespace

// A name added here becomes loadable with the built-in stock text, without a further entry in the
// table.
QStringList ReceiptTemplates::StockBillNames()
{
    return {QStringLiteral("frxrprt_BuyIn"),        QStringLiteral("frxrprt_BuyerIn"),       QStringLiteral("frxrprt_SaleOut"),
            QStringLiteral("frxrprt_CompanyOut"),   QStringLiteral("frxrprt_UseOut_B5"),     QStringLiteral("frxrprt_SaleOut_A4"),
            QStringLiteral("frxrprt_BuyIn_B5"),     QStringLiteral("frxrprt_BuyIn_A4"),      QStringLiteral("frxrprt_SaleOut_B5"),
            QStringLiteral("frxrprt_UseOut_58"),    QStringLiteral("frxrprt_SaleOut_58"),    QStringLiteral("frxrprt_AllotIn_2214"),
            QStringLiteral("frxrprt_AllotOut_2214"), QStringLiteral("frxrprt_BuyerIn_58"),   QStringLiteral("frxrprt_UseOut_2214"),
            QStringLiteral("frxrprt_SaleOut_2214")};
}

// Neither checks nor creates the folder; when it is missing, Load finds no file there and uses the
// built-in text.
QString ReceiptTemplates::FolderPath()
{
    return ProgramHome::file(QStringLiteral("FReports"));
}

// The file is looked up and read anew on each call, so an edited template takes effect at the next
// Load.
QString ReceiptTemplates::Load(const QString &name)
{
    // Only names of our own list reach the file system.
    if (!builtInTemplates().contains(name))
        throw Exception(QStringLiteral("没有找到单据格式：") + name);
    QFile own(FolderPath() + QLatin1Char('/') + name + QStringLiteral(".htm"));
    if (own.exists()) {
        // A file that exists but cannot be opened raises an error instead of falling back, so the
        // shop does not get the built-in layout unawares.
        if (!own.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("单据格式无法读取：") + own.fileName() + QLatin1Char(' ') + own.errorString());
        // An empty file counts as the shop's template too and gives empty text, not the built-in
        // one. The file has to be saved as UTF-8.
        return QString::fromUtf8(own.readAll());
    }
    return builtInTemplates().value(name);
}

} // namespace quellix
