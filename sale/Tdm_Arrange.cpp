/*
 * Keeps the dispatches of employees to items: it starts, updates, completes and cancels them, and
 * builds and prints their sheets. SetConnection has to come first, as it loads the options and the
 * dispatches in progress, and database access throws without it. Changes are written in a
 * transaction, and the list in m_arranges follows after the commit. Status questions are answered
 * from that list, while sheets and the check for changed employees read the database.
 */
#include "Tdm_Arrange.h"

#include "core/sys/DbConnection.h"
#include "core/sys/IRunContext.h"
#include "core/sys/ProfileSetting.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"

#include <QSqlQuery>

namespace quellix {

namespace {

// The dispatch options: the name the dialogs use, the run parameter behind
// it and its default.
struct ArrangeOption
{
    const char *name;
    const char *runKey;
    bool defaultValue;
};
// An entry added here also needs its own test in option(), whose last return takes whatever is
// left over.
constexpr ArrangeOption kArrangeOptions[] = {
    {"PrintArrangeBill", "Arrange_PrintArrangeBill", false},
    {"BeforeAppendItemDoArrange", "Arrange_BAIDoArrange", false},
    {"BeforeDoArrangePriorComplete", "Arrange_BDAPriorComplete", false},
    {"ReArrangeClearArrangeDetails", "Arrange_RACArangeDetails", true},
};
const QString kDispatchEnabledKey = QStringLiteral("Arrange_SBAIEnabled");
const QString kCompleteOnSettleKey = QStringLiteral("Arrange_APBAAComplete");

// The form in which switches are written to the run parameters and handed out by GetArrangeParam.
QString arrangeBoolText(bool on) { return on ? QStringLiteral("-1") : QStringLiteral("0"); }

// Ignores case and returns a pointer into the constant table, or null for an unknown name.
const ArrangeOption *findArrangeOption(const QString &name)
{
    for (const ArrangeOption &o : kArrangeOptions)
        if (name.compare(QLatin1String(o.name), Qt::CaseInsensitive) == 0)
            return &o;
    return nullptr;
}

} // namespace

Tdm_Arrange::Tdm_Arrange(IRunContext &context, ISheetPrinter *printer) : m_ctx(context), m_printer(printer) {}

DbConnection &Tdm_Arrange::db() const
{
    if (!m_db)
        throw Exception(QStringLiteral("数据库连接失败"));
    return *m_db;
}

// Takes the time from the run context, not from the system clock directly. ArrangeSheet parses the
// start time with this same format, so the two must change together.
QString Tdm_Arrange::nowText() const
{
    const QDateTime now = m_ctx.GetNow();
    return now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Stores only the address, so the connection must outlive its use here. Calling it again reads the
// options afresh and starts a new list.
void Tdm_Arrange::SetConnection(DbConnection &connection)
{
    m_db = &connection;
    // The names come from the table itself, so option() cannot return null here and the result is
    // written without a check.
    for (const ArrangeOption &o : kArrangeOptions) {
        const QString text = m_ctx.GetRunParam(QLatin1String(o.runKey), arrangeBoolText(o.defaultValue));
        *option(QLatin1String(o.name)) = ProfileSettings::ParseBoolText(text, o.defaultValue);
    }
    // Needed before the reload, which would otherwise carry over the ended dispatches of the
    // former connection.
    m_arranges.clear();
    reloadInProgress();
}

// Rebuilds m_arranges from the ended dispatches already in memory and the rows with status 0.
// Pointers into the old list are invalid afterwards.
void Tdm_Arrange::reloadInProgress()
{
    // Dispatches ended in this run stay in the list with their new status;
    // the ones in progress are read again.
    std::vector<Arrange> kept;
    for (const Arrange &a : m_arranges)
        if (a.status != InProgress)
            kept.push_back(a);
    QSqlQuery q = db().query(QStringLiteral("select intID, vhrBillCode, vhrRotateCardsCode, intItemID, dtmSTime, "
                                            "dtmETime, intStatus, intPriorID from Employee_ItemArrange "
                                            "where intStatus=0 order by intID"));
    while (q.next()) {
        Arrange a;
        a.id = q.value(0).toInt();
        a.billCode = q.value(1).toString();
        a.handTag = q.value(2).toString();
        a.itemId = q.value(3).toInt();
        a.sTime = q.value(4).toString();
        a.eTime = q.value(5).toString();
        a.status = q.value(6).toInt();
        // A dispatch without a predecessor has null in this column, which reads as 0.
        a.priorId = q.value(7).toInt();
        kept.push_back(a);
    }
    m_arranges = std::move(kept);
}

// Looks in memory first and, if the id is missing, reloads once and looks again, which finds a
// dispatch in progress that was added to the table since. An ended one that is not in memory stays
// unfound and gives null. Use the pointer only until the list next changes.
Tdm_Arrange::Arrange *Tdm_Arrange::findArrange(int arrangeId)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (Arrange &a : m_arranges)
            if (a.id == arrangeId)
                return &a;
        if (attempt == 0)
            reloadInProgress();
    }
    return nullptr;
}

// Maps an option name to the member holding its value, or to null if the name is unknown.
bool *Tdm_Arrange::option(const QString &name)
{
    const ArrangeOption *o = findArrangeOption(name);
    if (!o)
        return nullptr;
    // The comparisons below are case-sensitive, so they use the table's spelling and not the
    // caller's.
    const QLatin1String n(o->name);
    if (n == QLatin1String("PrintArrangeBill"))
        return &m_print;
    if (n == QLatin1String("BeforeAppendItemDoArrange"))
        return &m_beforeAppend;
    if (n == QLatin1String("BeforeDoArrangePriorComplete"))
        return &m_priorComplete;
    // Reached only for ReArrangeClearArrangeDetails, the one table entry not tested above.
    return &m_clearDetails;
}

QString Tdm_Arrange::runKey(const QString &name) const
{
    const ArrangeOption *o = findArrangeOption(name);
    return o ? QLatin1String(o->runKey) : QString();
}

// ---- run parameters -----------------------------------------------------------

bool Tdm_Arrange::GetDispatchEnabled() const
{
    const QString text = m_ctx.GetRunParam(kDispatchEnabledKey, QStringLiteral("false"));
    return ProfileSettings::ParseBoolText(text, false);
}

void Tdm_Arrange::SetDispatchEnabled(bool on)
{
    m_ctx.SetRunParam(kDispatchEnabledKey, arrangeBoolText(on));
}

bool Tdm_Arrange::GetCompleteOnSettle() const
{
    const QString text = m_ctx.GetRunParam(kCompleteOnSettleKey, QStringLiteral("false"));
    return ProfileSettings::ParseBoolText(text, false);
}

void Tdm_Arrange::SetCompleteOnSettle(bool on)
{
    m_ctx.SetRunParam(kCompleteOnSettleKey, arrangeBoolText(on));
}

// Answers from the member, not from the run parameter, so a parameter changed elsewhere shows only
// after the next SetConnection.
QString Tdm_Arrange::GetArrangeParam(const QString &name)
{
    bool *o = option(name);
    if (!o)
        throw Exception(QStringLiteral("参数名称未找到"));
    return arrangeBoolText(*o);
}

void Tdm_Arrange::SetArrangeParam(const QString &name, const QString &value)
{
    bool *o = option(name);
    if (!o)
        throw Exception(QStringLiteral("参数名称未找到"));
    const bool on = ProfileSettings::ParseBoolText(value, false);
    // The value is stored in its "-1" or "0" form, whatever text came in. The member follows last,
    // so it keeps its old value if storing throws.
    m_ctx.SetRunParam(runKey(name), arrangeBoolText(on));
    *o = on;
}

// ---- dispatches -----------------------------------------------------------------

std::vector<Tdm_Arrange::RoleEntry> Tdm_Arrange::parseRoles(const QStringList &roles)
{
    // One entry per string, in the given order; an id that is not a number becomes 0.
    std::vector<RoleEntry> out;
    for (const QString &p : roles)
        out.push_back(RoleEntry{Tvx_StrTools::GetParamValue(p, QStringLiteral("RoleID")).toInt(),
                                Tvx_StrTools::GetParamValue(p, QStringLiteral("EmployeeID")).toInt()});
    return out;
}

// Searches memory only, with no reload. An id not in the list is reported as InProgress.
int Tdm_Arrange::GetArrangeStatus(int arrangeId)
{
    for (const Arrange &a : m_arranges)
        if (a.id == arrangeId)
            return a.status;
    return InProgress;
}

// Starts a dispatch when arrangeId is below 1, otherwise updates the given one, then brings its
// open employee rows in line with roles. Returns the dispatch id. The item counts only for a new
// dispatch; an update keeps the stored one. The three switches come from the caller, and the
// option members are not consulted here.
int Tdm_Arrange::ItemArrange(int arrangeId, int itemId, const QString &billCode, const QString &handTag,
                             const QStringList &roles, bool print, bool completePrior, bool clearDetails)
{
    DbConnection &c = db();
    // One time serves the whole call, so a row that ends and the row replacing it meet without a
    // gap.
    const QString now = nowText();
    Arrange row;
    bool isNew = arrangeId < 1;
    std::vector<Arrange> ended;   // earlier dispatches this call completes
    {
        DbTransaction tx(c);
        if (isNew) {
            int prior = 0;
            int priorStatus = 0;
            // Without a bill code there is no predecessor to look for; a search for the empty code
            // could link dispatches that have nothing in common.
            if (!billCode.isEmpty()) {
                // Takes the newest dispatch of the bill that is in progress (0) or completed (1).
                // With 4 completed and 7 in progress, 7 becomes the predecessor. A completed one
                // is still linked as the predecessor but is not ended again.
                QSqlQuery q = c.query(QStringLiteral("select intID, intStatus from Employee_ItemArrange where "
                                                     "intStatus in (0,1) and vhrBillCode=? order by intID desc limit 1"),
                                      {billCode});
                if (q.next()) {
                    prior = q.value(0).toInt();
                    priorStatus = q.value(1).toInt();
                }
            }
            // A completed dispatch keeps the time it really ended.
            if (completePrior && prior > 0 && priorStatus == InProgress) {
                Arrange *a = findArrange(prior);
                // Works on a copy so that the list stays unchanged if the transaction fails. If
                // the predecessor is not in memory, a record with just its id and bill code stands
                // in.
                Arrange done = a ? *a : Arrange{prior, billCode, QString(), 0, QString(), QString(), 0, 0};
                c.exec(QStringLiteral("update Employee_ItemArrange set intStatus=1, dtmETime=? where intID=?"), {now, prior});
                c.exec(QStringLiteral("update Employee_ItemArrangeDetails set dtmETime=? where intArrangeID=? and "
                                      "dtmETime is null"),
                       {now, prior});
                done.status = Completed;
                done.eTime = now;
                ended.push_back(done);
            }
            row.billCode = billCode;
            row.handTag = handTag;
            row.itemId = itemId;
            row.sTime = now;
            row.status = InProgress;
            row.priorId = prior;
            // No predecessor is written as null rather than 0.
            c.exec(QStringLiteral("insert into Employee_ItemArrange (vhrBillCode, vhrRotateCardsCode, intItemID, "
                                  "dtmSTime, intStatus, intPriorID) values (?, ?, ?, ?, 0, ?)"),
                   {billCode, handTag, itemId, now, prior > 0 ? QVariant(prior) : QVariant()});
            // Read before any employee row is inserted, as those inserts produce keys of their
            // own.
            row.id = int(c.lastInsertId());
        } else {
            Arrange *a = findArrange(arrangeId);
            if (!a)
                throw Exception(QStringLiteral("因为某种原因不能对本次派工进行更新"));
            // Also a copy; it replaces the entry in the list after the commit.
            row = *a;
            // A line dispatched before its bill had a number takes the
            // number and tag on its next dispatch.
            if (row.billCode.isEmpty())
                row.billCode = billCode;
            if (row.handTag.isEmpty())
                row.handTag = handTag;
            c.exec(QStringLiteral("update Employee_ItemArrange set vhrBillCode=?, vhrRotateCardsCode=? where intID=?"),
                   {row.billCode, row.handTag, row.id});
        }

        const std::vector<RoleEntry> wanted = parseRoles(roles);
        // A row without an end time is an employee still at work. Clearing deletes those rows and
        // leaves no trace of them; otherwise the rows of roles no longer listed get an end time
        // and stay as history. Rows already ended are kept in both cases.
        if (clearDetails) {
            c.exec(QStringLiteral("delete from Employee_ItemArrangeDetails where intArrangeID=? and dtmETime is null"),
                   {row.id});
        } else {
            QSqlQuery open = c.query(QStringLiteral("select intID, intRoleID from Employee_ItemArrangeDetails where "
                                                    "intArrangeID=? and dtmETime is null"),
                                     {row.id});
            // The ids are collected first so that the table is not updated while the query is
            // still being read.
            QList<int> stale;
            while (open.next()) {
                const int role = open.value(1).toInt();
                bool listed = false;
                for (const RoleEntry &e : wanted)
                    listed = listed || e.roleId == role;
                if (!listed)
                    stale.append(open.value(0).toInt());
            }
            for (int id : stale)
                c.exec(QStringLiteral("update Employee_ItemArrangeDetails set dtmETime=? where intID=?"), {now, id});
        }
        // Keeps one open row per role. If role 2 is held by employee 5 and 8 is wanted, the row of
        // 5 is ended and one for 8 begins; if 5 is wanted again, the row and its start time stay.
        // When a role is listed twice, the later entry wins.
        for (const RoleEntry &e : wanted) {
            QSqlQuery open = c.query(QStringLiteral("select intID, intEmployeeID from Employee_ItemArrangeDetails where "
                                                    "intArrangeID=? and intRoleID=? and dtmETime is null"),
                                     {row.id, e.roleId});
            if (open.next()) {
                if (open.value(1).toInt() == e.employeeId)
                    continue;
                c.exec(QStringLiteral("update Employee_ItemArrangeDetails set dtmETime=? where intID=?"),
                       {now, open.value(0).toInt()});
            }
            c.exec(QStringLiteral("insert into Employee_ItemArrangeDetails (intArrangeID, intRoleID, intEmployeeID, "
                                  "dtmSTime) values (?, ?, ?, ?)"),
                   {row.id, e.roleId, e.employeeId, now});
        }
        tx.commit();
    }

    // Memory follows only once the rows are written.
    for (const Arrange &done : ended) {
        bool found = false;
        for (Arrange &a : m_arranges) {
            if (a.id == done.id) {
                a = done;
                found = true;
            }
        }
        // The completed predecessor may not have been in the list, in which case it is added so
        // that GetArrangeStatus knows it has ended.
        if (!found)
            m_arranges.push_back(done);
    }
    if (isNew) {
        m_arranges.push_back(row);
    } else {
        for (Arrange &a : m_arranges)
            if (a.id == row.id)
                a = row;
    }
    // Comes after the commit because the sheet is read back from the database. Trouble with
    // printing does not undo the dispatch.
    if (print)
        RePrintArrangeBill(row.id);
    return row.id;
}

// Shared end of cancelling and completing. Throws if findArrange does not know the dispatch,
// before anything is written.
void Tdm_Arrange::finish(int arrangeId, int status)
{
    Arrange *a = findArrange(arrangeId);
    if (!a)
        throw Exception(QStringLiteral("因为某种原因不能修改本次派工"));
    const QString now = nowText();
    DbConnection &c = db();
    {
        DbTransaction tx(c);
        c.exec(QStringLiteral("update Employee_ItemArrange set intStatus=?, dtmETime=? where intID=?"),
               {status, now, arrangeId});
        // A cancelled dispatch leaves its employees' rows open.
        if (status == Completed)
            c.exec(QStringLiteral("update Employee_ItemArrangeDetails set dtmETime=? where intArrangeID=? and "
                                  "dtmETime is null"),
                   {now, arrangeId});
        tx.commit();
    }
    // Looked up afresh and changed only now, so a failed write leaves the status and end time in
    // memory as they were.
    a = findArrange(arrangeId);
    if (a) {
        a->status = status;
        a->eTime = now;
    }
}

void Tdm_Arrange::ArrangeCancel(int arrangeId)
{
    finish(arrangeId, Cancelled);
}

void Tdm_Arrange::ArrangeComplete(int arrangeId)
{
    finish(arrangeId, Completed);
}

// True only if a role with an open row is listed with a different employee. With role 1 held by 5,
// listing role 1 with 6 counts as a change; listing only role 2 with 6 does not, since added and
// dropped roles are not compared.
bool Tdm_Arrange::IsArrangeChanged(int arrangeId, const QStringList &roles)
{
    const std::vector<RoleEntry> wanted = parseRoles(roles);
    QSqlQuery open = db().query(QStringLiteral("select intRoleID, intEmployeeID from Employee_ItemArrangeDetails where "
                                               "intArrangeID=? and dtmETime is null"),
                                {arrangeId});
    while (open.next()) {
        const int role = open.value(0).toInt();
        const int employee = open.value(1).toInt();
        for (const RoleEntry &e : wanted)
            if (e.roleId == role && e.employeeId != employee)
                return true;
    }
    return false;
}

// Completes the dispatches in progress that the lines of a bill refer to. Several lines may share
// one dispatch, so distinct keeps it from being completed twice.
void Tdm_Arrange::CompleteBillArranges(int billId)
{
    QSqlQuery q = db().query(QStringLiteral("select distinct a.intID from Employee_ItemArrange a join Sale_BillEntry l "
                                            "on l.intArrangeID=a.intID where l.intBillID=? and a.intStatus=0 "
                                            "order by a.intID"),
                             {billId});
    // Gathered before the first completion, which changes the very status this query filters on.
    QList<int> ids;
    while (q.next())
        ids.append(q.value(0).toInt());
    // Each dispatch is completed in its own transaction; if one throws, those before it stay
    // completed and the rest are not reached.
    for (int id : ids)
        ArrangeComplete(id);
}

// Builds the sheet from the database alone, so it also works for ended dispatches that are not in
// memory. The left joins keep the sheet and its rows even if an item, role or employee record is
// gone; the names are then empty.
Tdm_Arrange::Sheet Tdm_Arrange::ArrangeSheet(int arrangeId)
{
    DbConnection &c = db();
    QSqlQuery head = c.query(QStringLiteral("select a.vhrBillCode, a.vhrRotateCardsCode, a.dtmSTime, p.vhrName "
                                            "from Employee_ItemArrange a left join ProductItem p on p.intID=a.intItemID "
                                            "where a.intID=?"),
                             {arrangeId});
    if (!head.next())
        throw Exception(QStringLiteral("因为某种原因不能修改本次派工"));
    Sheet s;
    s.billCode = head.value(0).toString();
    s.handTag = head.value(1).toString();
    const QDateTime start = QDateTime::fromString(head.value(2).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The sheet shows a two-digit year and no seconds, so 09:30:15 becomes 09:30. A time that
    // cannot be parsed is shown as stored.
    s.time = start.isValid() ? start.toString(QStringLiteral("yy-MM-dd HH:mm")) : head.value(2).toString();
    s.itemName = head.value(3).toString();
    // Lists only employees whose row is still open, so a completed dispatch gives a sheet without
    // rows.
    QSqlQuery rows = c.query(QStringLiteral("select r.vhrName, e.vhrCode, e.vhrName from Employee_ItemArrangeDetails d "
                                            "left join Employee_WorkRole r on r.intID=d.intRoleID "
                                            "left join Employee e on e.intID=d.intEmployeeID "
                                            "where d.intArrangeID=? and d.dtmETime is null order by r.vhrCode, d.intID"),
                             {arrangeId});
    while (rows.next())
        s.rows.append(Sheet::Row{rows.value(0).toString(),
                                 rows.value(1).toString() + QLatin1Char(':') + rows.value(2).toString()});
    return s;
}

// The sheet is built before the printer is checked, so an unknown id throws even when there is no
// printer.
void Tdm_Arrange::RePrintArrangeBill(int arrangeId)
{
    const Sheet sheet = ArrangeSheet(arrangeId);
    if (m_printer)
        m_printer->Print(sheet);
}

} // namespace quellix
