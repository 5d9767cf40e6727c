/*
 * Sorts the items of a server reply by whether the local key map knows them, and words the result
 * for the server, the user and the log. Check makes one pass over the reply and fills the counters
 * and pairs; the other methods only format those values, so they are meaningful only on a result
 * from Check.
 */
#include "items/CardTimeItemCheck.h"

#include "core/data/MemTable.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "data_access/Tdm_DAO.h"
#include "items/ReplySets.h"

namespace quellix {

namespace {

constexpr int kTimeItemKeyTable = 46;

} // namespace

CardTimeItemCheck CardTimeItemCheck::Check(Tdm_DAO &dao, const QDomDocument &reply)
{
    QString cause;
    if (!Tvx_XMLTools::CheckResult(reply, cause))
        throw Exception(cause);
    CardTimeItemCheck result;
    MemTable rows;
    ReplySets::Load(reply, QStringLiteral("RecordSet"), rows);
    // An empty list is not an error: the counters stay 0, and Report has its own text for that.
    if (rows.rowCount() == 0)
        return result;
    QStringList pairs;
    for (rows.first(); !rows.eof(); rows.next()) {
        const int serverItem = ReplySets::Integer(rows, "intItemID");
        if (dao.LocalKeyOfGlobal(kTimeItemKeyTable, serverItem) >= 1) {
            ++result.usable;
            continue;
        }
        // Counted before a substitute is looked for, so convertible is a part of unusable and not
        // a third group.
        ++result.unusable;
        const QString globalCode = ReplySets::Text(rows, "vhrGlobalCode").trimmed();
        if (globalCode.isEmpty())
            continue;
        const int local = dao.FindItemByGlobalCode(globalCode);
        if (local < 1)
            continue;
        const int serverKey = dao.GlobalKeyOfLocal(kTimeItemKeyTable, local);
        // Ends the whole check, not just this row: a pair cannot be written without the
        // substitute's server key.
        if (serverKey < 1)
            throw Exception(QStringLiteral("项目服务端和客户端对应关系不完整"));
        ++result.convertible;
        // If server item 812 matches a local item whose server key is 907, the pair is "812,907";
        // a further pair follows after ";".
        pairs << QStringLiteral("%1,%2").arg(serverItem).arg(serverKey);
    }
    result.pairs = pairs.join(QLatin1Char(';'));
    return result;
}

QString CardTimeItemCheck::ChangeParams() const
{
    QString params;
    Tvx_StrTools::SetParamValue(params, QStringLiteral("CommitResult"), pairs);
    return params;
}

// A message box breaks lines at "\n" here; the old carriage return would
// run them together.
QString CardTimeItemCheck::Question() const
{
    return QStringLiteral("可用的计次项目数量：%1\n不可用的计次项目数量：%2\n不可用的计次项目中有：%3 个可以对等调整为可用的计次项目\n"
                          "确定要将不可用的项目对等调整吗?")
        .arg(usable)
        .arg(unusable)
        .arg(convertible);
}

QString CardTimeItemCheck::Report() const
{
    if (usable + unusable == 0)
        return QStringLiteral("当前没有套餐卡计次项目");
    return QStringLiteral("可用的计次项目数量：%1\n不可用的计次项目数量：%2\n不可用的计次项目中没有可以对等调整为可用的计次项目。")
        .arg(usable)
        .arg(unusable);
}

QString CardTimeItemCheck::LogText() const
{
    return QStringLiteral("套餐卡在本地不可用的项目对等调整为可用项目完成，调整项目数：%1").arg(convertible);
}

} // namespace quellix
