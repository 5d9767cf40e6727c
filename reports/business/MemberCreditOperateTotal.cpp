/*
 * Fetches the members' credit and repayments from the web service and turns the reply into sheet
 * rows. Fetch builds its argument string with Request, checks the reply's result before reading
 * its record set, and copies the service's fields into the sheet's column names.
 */
#include "MemberCreditOperateTotal.h"

#include "IMemberCreditQuery.h"
#include "core/data/MemTable.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "data_access/Tdm_DAO.h"

namespace quellix {

MemberCreditOperateTotal::MemberCreditOperateTotal(Tdm_DAO &dao, IMemberCreditQuery &query) : m_dao(dao), m_query(query) {}

QStringList MemberCreditOperateTotal::BusinessDays()
{
    QStringList days;
    m_dao.GetBusinessDayList(days);
    return days;
}

QString MemberCreditOperateTotal::Request(const QDate &day, int kind)
{
    QString args;
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    // 5 March 2024 asks from 2024-03-05 00:00:00 to 2024-03-06 00:00:00. An invalid day sends both
    // limits empty, which asks for all days.
    Tvx_StrTools::SetParamValue(args, QStringLiteral("STime"), day.isValid() ? day.startOfDay().toString(format) : QString());
    Tvx_StrTools::SetParamValue(args, QStringLiteral("ETime"),
                                day.isValid() ? day.addDays(1).startOfDay().toString(format) : QString());
    Tvx_StrTools::SetParamValue(args, QStringLiteral("OptKind"), QString::number(kind));
    return args;
}

SheetRows MemberCreditOperateTotal::Fetch(const QDate &day, int kind)
{
    SheetRows rows;
    // Set before the first return, so an empty result still has its columns.
    rows.fields = {QStringLiteral("vhrCode"),  QStringLiteral("vhrName"),    QStringLiteral("dtmOPDateTime"),
                   QStringLiteral("vhrOPKey"), QStringLiteral("decMoney_1"), QStringLiteral("decMoney_2")};
    const QString reply = m_query.ShopTimeRangeOptTotal(Request(day, kind));
    if (reply.trimmed().isEmpty())
        return rows;
    const QDomDocument doc = Tvx_XMLTools::ParseXml(reply);
    QString cause;
    if (!Tvx_XMLTools::CheckResult(doc, cause))
        throw Exception(cause);
    const QDomElement recordSet =
        doc.documentElement().firstChildElement(QStringLiteral("Sheet")).firstChildElement(QStringLiteral("RecordSet"));
    // An accepted reply without a record set means no rows, not an error.
    if (recordSet.isNull())
        return rows;
    MemTable table;
    // The table takes its fields from the record set before the rows are loaded into it.
    Tvx_XMLTools::DefineFieldsFromXml(recordSet, table);
    Tvx_XMLTools::LoadDataSetFromXml(recordSet, table);
    for (int r = 0; r < table.rowCount(); ++r) {
        const MemRow m(table, r);
        // The values must follow the order of rows.fields: money out goes to decMoney_1, money in
        // to decMoney_2.
        rows.rows.push_back({m.value(QStringLiteral("vhrMemberCode")), m.value(QStringLiteral("vhrMemberName")),
                             m.value(QStringLiteral("dtmTime")), m.value(QStringLiteral("vhrBillCode")),
                             m.value(QStringLiteral("decOutMoney")), m.value(QStringLiteral("decInMoney"))});
    }
    return rows;
}

} // namespace quellix
