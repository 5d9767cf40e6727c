// Dispatch of bill lines: what the lines send to the dispatch module and how
// they mark their dispatches.
#include "SaleEntryLines.h"

#include "IItemArrange.h"
#include "core/sys/DbConnection.h"
#include "core/sys/ProfileSetting.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"

#include <QSqlQuery>

namespace quellix {

namespace {

// A parameter that is absent from the command counts as false.
bool commandFlag(const QString &command, const char *name)
{
    return ProfileSettings::ParseBoolText(Tvx_StrTools::GetParamValue(command, QLatin1String(name)), false);
}

} // namespace

void SaleEntryLines::SetArrangeTexts(const QString &billCode, const QString &handTag)
{
    m_arrangeBillCode = billCode;
    m_arrangeHandTag = handTag;
}

void SaleEntryLines::readArrangeTexts(int billId)
{
    // A dispatch records the bill it serves and the guest's hand tag, so its
    // sheet prints them and the bill's previous dispatch can be found.
    m_arrangeBillCode.clear();
    m_arrangeHandTag.clear();
    // Both texts are already empty here, so a new bill (id 0) or one the query does not find keeps
    // nothing of the bill loaded before.
    if (billId < 1)
        return;
    QSqlQuery q = m_db.query(QStringLiteral("select vhrBillCode, vhrRotateCardsCode from Sale_Bill where intID=?"), {billId});
    if (q.next()) {
        m_arrangeBillCode = q.value(0).toString();
        m_arrangeHandTag = q.value(1).toString();
    }
}

// Reads the rows in memory, so employees not saved yet count too. Rows without a role or an
// employee are left out, which means the list can be empty for a line that does have employees.
QStringList SaleEntryLines::LineRoleList(int index) const
{
    QStringList out;
    for (const EmployeeRow *r : LineEmployees(LineAt(index).ref())) {
        if (r->roleId <= 0 || r->employeeId <= 0)
            continue;
        QString p;
        Tvx_StrTools::SetParamValue(p, QStringLiteral("RoleID"), QString::number(r->roleId));
        Tvx_StrTools::SetParamValue(p, QStringLiteral("EmployeeID"), QString::number(r->employeeId));
        out.append(p);
    }
    return out;
}

void SaleEntryLines::HandleItemCommand(int index, const QString &command)
{
    const QString name = Tvx_StrTools::GetParamValue(command, QStringLiteral("Command"));
    // Handled ahead of the checks below because it concerns the whole grid: it works with index -1
    // and with no dispatch module set.
    if (name == QLatin1String("ItemModeChanged")) {
        SetItemKind(Tvx_StrTools::GetParamValue(command, QStringLiteral("ItemMode")).toInt());
        return;
    }
    if (index < 0 || index >= int(m_lines.size()) || !m_arrange)
        return;
    if (name == QLatin1String("ItemArrange")) {
        const QStringList roles = LineRoleList(index);
        // Without roles there is nothing to dispatch. An automatic dispatch passes over such a
        // line quietly, while one the cashier asked for raises the message.
        if (roles.isEmpty()) {
            if (commandFlag(command, "Auto"))
                return;
            throw Exception(QStringLiteral("该项目没有设置角色，不能用于派工"));
        }
        const Line &l = LineAt(index);
        const int id = m_arrange->ItemArrange(l.arrangeId, l.itemId, m_arrangeBillCode, m_arrangeHandTag, roles,
                                              commandFlag(command, "Print"), commandFlag(command, "PriorComplete"),
                                              commandFlag(command, "ReArrangeClearDetails"));
        // With an id of 0 or less the line keeps its former dispatch and its change mark. A
        // positive id clears the mark, as the module has just received the current roles.
        if (id > 0) {
            Line &line = m_lines[std::size_t(index)];
            line.arrangeId = id;
            line.arrangeDirty = false;
            line.dirty = true;
            updateTotals(line);
            if (m_loaded)
                m_modified = true;
        }
    } else if (name == QLatin1String("ArrangeComplete")) {
        // The line keeps its arrangeId, so ArrangeMark can go on asking for the status of the
        // completed dispatch.
        m_arrange->ArrangeComplete(LineAt(index).arrangeId);
        m_lines[std::size_t(index)].arrangeDirty = false;
    } else if (name == QLatin1String("ArrangeCancel")) {
        // The module goes first: if it raises, the line still holds its dispatch id and nothing in
        // memory has changed.
        m_arrange->ArrangeCancel(LineAt(index).arrangeId);
        Line &line = m_lines[std::size_t(index)];
        line.arrangeId = 0;
        line.arrangeDirty = false;
        line.dirty = true;
        updateTotals(line);
        if (m_loaded)
            m_modified = true;
    } else if (name == QLatin1String("RePrintArrangeBill")) {
        m_arrange->RePrintArrangeBill(LineAt(index).arrangeId);
    }
}

QString SaleEntryLines::ArrangeMark(int index) const
{
    const Line &l = LineAt(index);
    if (l.arrangeId <= 0 || !m_arrange)
        return QString();
    // The change mark takes precedence over the status, so the module is not asked for a line
    // already known to differ.
    if (l.arrangeDirty)
        return QStringLiteral("×");
    switch (m_arrange->GetArrangeStatus(l.arrangeId)) {
    case 0: return QStringLiteral("◇");
    case 1: return QStringLiteral("◆");
    default: return QString();
    }
}

// Sets the mark but does not take it back: once it is set, the early return skips the look-up.
// HandleItemCommand clears it after a dispatch, completion or cancel.
void SaleEntryLines::checkArrangeChanged(int index)
{
    Line &l = m_lines.at(std::size_t(index));
    if (l.arrangeId <= 0 || l.arrangeDirty || !m_arrange)
        return;
    // Only a mark: a failing look-up leaves the line as it is.
    try {
        if (m_arrange->IsArrangeChanged(l.arrangeId, LineRoleList(index)))
            l.arrangeDirty = true;
    } catch (const std::exception &) {
    }
}

SaleEntryLines::ArrangeState SaleEntryLines::LineArrangeState(int index)
{
    const Line &l = LineAt(index);
    if (l.itemId == 0)
        throw Exception(QStringLiteral("尚未设置消费项目"));
    ArrangeState s;
    s.arrangeId = l.arrangeId;
    s.status = m_arrange ? m_arrange->GetArrangeStatus(l.arrangeId) : 0;
    // Changes are looked up just for status 0. An exception from the module reaches the caller
    // here, unlike in checkArrangeChanged. With status 1 the dialog state becomes 2; without a
    // dispatch it is 0.
    if (m_arrange && l.arrangeId >= 1 && s.status == 0)
        s.changed = m_arrange->IsArrangeChanged(l.arrangeId, LineRoleList(index));
    return s;
}

// Leaves arrangeId on the line, which suits a line about to go. For a line that stays, the
// ArrangeCancel command also clears the id and updates the totals.
void SaleEntryLines::CancelLineArrange(int index)
{
    const Line &l = LineAt(index);
    if (l.arrangeId > 0 && m_arrange)
        m_arrange->ArrangeCancel(l.arrangeId);
}

} // namespace quellix
