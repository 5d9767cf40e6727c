/*
 * Feeds the report modules and their forms with data from the system, sale and member modules. The
 * object passes itself to the stored reports, the coded reports and the forms, which call back
 * into it for the clock, names, permissions, pay modes and time windows. The member lists share
 * one path: argsOf packs period and operator into a text, the member controller answers with
 * lines, and rowsOf turns these into sheet rows.
 */
#include "ReportModules.h"
#include "MemberModules.h"

#include "DaoCommonAdapter.h"

#include "core/data/MemTable.h"
#include "core/sys/TDMSys.h"
#include "core/tools/TStrTools.h"
#include "members/TMemberController.h"
#include "reports/framework/TDM_CodedReports.h"
#include "reports/framework/TDM_StoredReports.h"
#include "reports/framework/ui/ReportForms.h"
#include "sale/TDM_Sale.h"
#include "shell/TdmSystemWin.h"

namespace quellix {

namespace {

// The member module's "name=value" rows as a sheet's rows.
SheetRows rowsOf(const QStringList &lines)
{
    // Columns are discovered while reading, in order of first appearance. With a first line
    // holding A=1 and B=2 and a second holding B=3 and C=4, the fields become A, B, C and the
    // second row is null, 3, 4.
    SheetRows rows;
    for (const QString &line : lines) {
        // Starts with a null for each column known so far, so a name this line lacks stays null.
        QVariantList row(rows.fields.size());
        for (const QString &item : TStrTools::ReadDelimited(line)) {
            const qsizetype eq = item.indexOf(QLatin1Char('='));
            const QString name = item.left(eq);
            int i = rows.fieldIndex(name);
            if (i < 0) {
                // A new name must widen the field list, the row store and the current row
                // together; otherwise the index i would point past the end of the row.
                rows.fields << name;
                rows.rows.setWidth(int(rows.fields.size()));
                row << QVariant();
                i = int(rows.fields.size()) - 1;
            }
            // Only the first equals sign splits, so Memo=a=b gives the value a=b. An empty value
            // is stored as null, not as an empty text.
            const QString value = item.mid(eq + 1);
            row[i] = value.isEmpty() ? QVariant() : QVariant(value);
        }
        rows.rows.push_back(row);
    }
    return rows;
}

QString argsOf(const QDateTime &start, const QDateTime &finish, int operatorId)
{
    QString args;
    TStrTools::AddValue(args, QStringLiteral("BeginDate"), start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    TStrTools::AddValue(args, QStringLiteral("EndDate"), finish.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    // With an operator id of zero or below, EmpId is left out of the request altogether.
    if (operatorId > 0)
        TStrTools::AddValue(args, QStringLiteral("EmpId"), QString::number(operatorId));
    return args;
}

} // namespace

ReportModules::ReportModules(TDMSys &sys, DaoCommonAdapter &daoCommon, TDM_Sale &sale, MemberModules &members,
                             TdmSystemWin &systemWin)
    : m_sys(sys), m_daoCommon(daoCommon), m_sale(sale), m_members(members)
{
    DbConnection &db = sys.ADOConnSQL();
    // The forms take references to both report modules, so these two have to be made first.
    m_stored = std::make_unique<TDM_StoredReports>(db, *this);
    m_coded = std::make_unique<TDM_CodedReports>(db, *this, *this);
    m_forms = std::make_unique<ReportForms>(*this, *m_stored, *m_coded);
    m_forms->Register(systemWin);
}

ReportModules::~ReportModules() = default;

IReportListScreens &ReportModules::lists() { return *m_forms; }

QDateTime ReportModules::Now() { return m_sys.GetNow(); }

QString ReportModules::ShopName() { return m_sys.GetShopName(); }

QString ReportModules::UserName() { return m_sys.User().Name(); }

void ReportModules::NeedPurview(int functionId) { m_sys.NeedPurview(functionId); }

QList<QPair<int, QString>> ReportModules::SaleExtraPayModes()
{
    QList<QPair<int, QString>> modes;
    const MemTable &t = m_daoCommon.PayModeExtra();
    // The column positions are looked up once, ahead of the loop over the rows.
    const int mode = t.fieldIndex(QStringLiteral("intPayMode")), name = t.fieldIndex(QStringLiteral("vhrName")),
              show = t.fieldIndex(QStringLiteral("bitShow")), sale = t.fieldIndex(QStringLiteral("bitCanSale"));
    // The limit of ten counts accepted modes, not rows: of 12 rows with 11 both shown and allowed
    // for sale, the first ten accepted in table order are returned.
    for (int r = 0; r < t.rowCount() && modes.size() < 10; ++r)
        if (t.valueAt(r, show).toBool() && t.valueAt(r, sale).toBool())
            modes << qMakePair(t.valueAt(r, mode).toInt(), t.valueAt(r, name).toString());
    return modes;
}

bool ReportModules::BusinessDayWindow(const QDate &begin, const QDate &end, QDateTime &start, QDateTime &finish)
{
    // A day that begins at midnight, or a null QTime, which compares below midnight, needs no
    // special window: the result is false and start and finish stay untouched, so callers must
    // check it before using them.
    if (m_sale.GetWorkdayBeginTime() <= QTime(0, 0))
        return false;
    QDateTime ignored;
    // The window runs from the start of the first business day to the end of the last; ignored
    // takes the half of each range that isn't needed.
    m_sale.GetBusinessDayRange(start, ignored, begin);
    m_sale.GetBusinessDayRange(ignored, finish, end);
    return true;
}

SheetRows ReportModules::SaveMoneyBills(const QDateTime &start, const QDateTime &finish, int operatorId)
{
    return rowsOf(m_members.controller().GetSaveMoneyBillList(argsOf(start, finish, operatorId)));
}

SheetRows ReportModules::SaveMoneyDays(const QDateTime &start, const QDateTime &finish, int operatorId)
{
    return rowsOf(m_members.controller().GetSaveMoneyDaySummary(argsOf(start, finish, operatorId)));
}

SheetRows ReportModules::Withdrawals(const QDateTime &start, const QDateTime &finish, int operatorId)
{
    return rowsOf(m_members.controller().GetWithdrawalList(argsOf(start, finish, operatorId)));
}

SheetRows ReportModules::WithdrawalDays(const QDateTime &start, const QDateTime &finish, int operatorId)
{
    return rowsOf(m_members.controller().GetWithdrawalDaySummary(argsOf(start, finish, operatorId)));
}

} // namespace quellix
