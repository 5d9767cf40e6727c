/*
 * Gives typed access to the employee settings and answers look-ups on employees, commissions and
 * wage items. The setting getters read the profile on each call, while most setters write the
 * profile and then a copy in m_kept, which LoadSettings fills as a whole. The look-ups run their
 * own SQL and mostly answer through reference parameters, and what those hold when nothing is
 * found differs between them.
 */
#include "TDM_Employee.h"

#include "EmployeeSettings.h"
#include "core/sys/IniFile.h"
#include "core/sys/DbConnection.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"
#include "core/tools/Money.h"
#include "core/tools/TDateTime.h"
#include "data_access/PickList.h"
#include "data_access/Tdm_DAO.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace quellix {

namespace E = EmployeeSettings;

// Reads no setting yet; m_kept holds its initial values until LoadSettings is called. The
// connection, profile and DAO are kept by reference and must outlive this object.
TDM_Employee::TDM_Employee(DbConnection &db, TDM_Model_BasicData_SystemProfile &profile, Tdm_DAO &dao, Context context)
    : m_db(db), m_profile(profile), m_dao(dao), m_context(std::move(context))
{
}

void TDM_Employee::LoadSettings()
{
    // Collected in a local and assigned at the end, so an exception on the way leaves the former
    // copy whole. The neighbours in the context must be able to answer by now, since
    // GetGainBaseMoneyMode may ask them. The item commission type, the two category texts and the
    // job synchronisation have no copy here.
    KeptSettings k;
    k.DistSpecify = GetDistSpecify();
    k.TurnoverGain_Every = GetTurnoverGainEvery();
    k.TurnoverGain_ItemKind = GetTurnoverGainItemKind();
    k.DistProductItemGain = GetDistProductItemGain();
    k.DistBillKind = GetDistBillKind();
    k.CreateCardGainBaseOFV = GetCreateCardGainBaseOFV();
    k.TurnoverCalcMode = GetTurnoverCalcMode();
    k.MonthFirstDay = GetMonthFirstDay();
    k.TurnoverGain_ItemKind_Section = GetTurnoverGainItemKindSection();
    k.AutoUploadEmpItemTurnover = GetAutoUploadEmpItemTurnover();
    k.TurnoverBaseMoneyMode = GetTurnoverBaseMoneyMode();
    k.CostBaseMoneyMode = GetCostBaseMoneyMode();
    k.GainBaseMoneyMode = GetGainBaseMoneyMode();
    k.TurnoverGainCalcCardTurnover = GetTurnoverGainCalcCardTurnover();
    m_kept = k;
}

// ---- settings ------------------------------------------------------------------------------

bool TDM_Employee::readSwitch(const ProfileSetting &s) const
{
    // Only "1" is on: "True" written by another program reads off here.
    return ProfileSettings::ReadBool(m_profile, s);
}

void TDM_Employee::writeSwitch(const ProfileSetting &s, bool on, bool *kept)
{
    // The store comes first, so if writing throws, the copy still shows the former value. A null
    // `kept` means that the setting has no copy.
    ProfileSettings::WriteBool(m_profile, s, on);
    if (kept)
        *kept = on;
}

int TDM_Employee::readInt(const ProfileSetting &s) const { return ProfileSettings::ReadInt(m_profile, s); }

void TDM_Employee::writeInt(const ProfileSetting &s, int value, int *kept)
{
    // Stores before copying, as writeSwitch does; the value's range is not checked.
    ProfileSettings::WriteInt(m_profile, s, value);
    if (kept)
        *kept = value;
}

// Uses only the id of `s`, so its coding and default play no part, and the fallback is the false
// given here. A stored "True" is therefore on here but off in readSwitch.
bool TDM_Employee::readStoreBool(const ProfileSetting &s) const
{
    // These two follow the settings store's own reading: "T" and "True" are on.
    return m_profile.GetBool(s.id, false);
}

QString TDM_Employee::GetCalcItemGainType() const { return ProfileSettings::ReadText(m_profile, E::CalcItemGainType); }

void TDM_Employee::SetCalcItemGainType(const QString &value)
{
    // An empty text is replaced by "0", the first way of computing, so this setter does not store
    // an empty value.
    ProfileSettings::WriteText(m_profile, E::CalcItemGainType, value.isEmpty() ? QStringLiteral("0") : value);
}

QString TDM_Employee::GetPersCategoryUpdatePersParam() const
{
    return ProfileSettings::ReadText(m_profile, E::PersCategoryUpdatePersParam);
}

void TDM_Employee::SetPersCategoryUpdatePersParam(const QString &value)
{
    // Stored exactly as given; choosing "-1" or "0" is up to the caller.
    ProfileSettings::WriteText(m_profile, E::PersCategoryUpdatePersParam, value);
}

QString TDM_Employee::GetTurnoverPersCategoryUpdatePersParam() const
{
    return ProfileSettings::ReadText(m_profile, E::TurnoverPersCategoryUpdatePersParam);
}

void TDM_Employee::SetTurnoverPersCategoryUpdatePersParam(const QString &value)
{
    ProfileSettings::WriteText(m_profile, E::TurnoverPersCategoryUpdatePersParam, value);
}

bool TDM_Employee::GetDistSpecify() const { return readSwitch(E::DistSpecify); }
void TDM_Employee::SetDistSpecify(bool on) { writeSwitch(E::DistSpecify, on, &m_kept.DistSpecify); }
bool TDM_Employee::GetTurnoverGainEvery() const { return readSwitch(E::TurnoverGain_Every); }
void TDM_Employee::SetTurnoverGainEvery(bool on) { writeSwitch(E::TurnoverGain_Every, on, &m_kept.TurnoverGain_Every); }
bool TDM_Employee::GetTurnoverGainItemKind() const { return readSwitch(E::TurnoverGain_ItemKind); }
void TDM_Employee::SetTurnoverGainItemKind(bool on)
{
    writeSwitch(E::TurnoverGain_ItemKind, on, &m_kept.TurnoverGain_ItemKind);
}
bool TDM_Employee::GetDistProductItemGain() const { return readSwitch(E::DistProductItemGain); }
void TDM_Employee::SetDistProductItemGain(bool on) { writeSwitch(E::DistProductItemGain, on, &m_kept.DistProductItemGain); }
bool TDM_Employee::GetJobChangeEmployeeSync() const { return readSwitch(E::JobChangeEmployeeSync); }
// No copy to update, so a change shows only through the getter.
void TDM_Employee::SetJobChangeEmployeeSync(bool on) { writeSwitch(E::JobChangeEmployeeSync, on, nullptr); }
bool TDM_Employee::GetDistBillKind() const { return readSwitch(E::DistBillKind); }
void TDM_Employee::SetDistBillKind(bool on) { writeSwitch(E::DistBillKind, on, &m_kept.DistBillKind); }
bool TDM_Employee::GetCreateCardGainBaseOFV() const { return readSwitch(E::CreateCardGainBaseOFV); }
void TDM_Employee::SetCreateCardGainBaseOFV(bool on)
{
    writeSwitch(E::CreateCardGainBaseOFV, on, &m_kept.CreateCardGainBaseOFV);
}
bool TDM_Employee::GetTurnoverGainItemKindSection() const { return readSwitch(E::TurnoverGain_ItemKind_Section); }
void TDM_Employee::SetTurnoverGainItemKindSection(bool on)
{
    writeSwitch(E::TurnoverGain_ItemKind_Section, on, &m_kept.TurnoverGain_ItemKind_Section);
}

bool TDM_Employee::GetAutoUploadEmpItemTurnover() const { return readStoreBool(E::AutoUploadEmpItemTurnover); }

void TDM_Employee::SetAutoUploadEmpItemTurnover(bool on)
{
    // Three places have to agree: the stored row, the copy in m_kept and the back-calculation's
    // own copy. Calling writeSwitch alone would leave the last one on the old value. Without
    // neighbours that step is skipped.
    writeSwitch(E::AutoUploadEmpItemTurnover, on, &m_kept.AutoUploadEmpItemTurnover);
    if (m_context.neighbours)
        m_context.neighbours->SetBackCalcUploadItemTurnover(on);
}

bool TDM_Employee::GetTurnoverGainCalcCardTurnover() const { return readStoreBool(E::TurnoverGainCalcCardTurnover); }

void TDM_Employee::SetTurnoverGainCalcCardTurnover(bool on)
{
    writeSwitch(E::TurnoverGainCalcCardTurnover, on, &m_kept.TurnoverGainCalcCardTurnover);
}

int TDM_Employee::GetTurnoverCalcMode() const { return readInt(E::TurnoverCalcMode); }
void TDM_Employee::SetTurnoverCalcMode(int mode) { writeInt(E::TurnoverCalcMode, mode, &m_kept.TurnoverCalcMode); }

int TDM_Employee::GetMonthFirstDay() const
{
    // Read by hand because empty and unreadable texts differ: "" gives 1, "15" gives 15 and "abc"
    // gives 0. The range is not checked, so callers must be ready for 0 or a day beyond the
    // month's end.
    const QString v = m_profile.GetValue(E::MonthFirstDay.id);
    if (v.isEmpty())
        return 1;
    int day = 0;
    return TDM_Model_BasicData_SystemProfile::ParseInt(v, &day) ? day : 0;
}

void TDM_Employee::SetMonthFirstDay(int day) { writeInt(E::MonthFirstDay, day, &m_kept.MonthFirstDay); }
int TDM_Employee::GetTurnoverBaseMoneyMode() const { return readInt(E::TurnoverBaseMoneyMode); }
void TDM_Employee::SetTurnoverBaseMoneyMode(int mode)
{
    writeInt(E::TurnoverBaseMoneyMode, mode, &m_kept.TurnoverBaseMoneyMode);
}
int TDM_Employee::GetCostBaseMoneyMode() const { return readInt(E::CostBaseMoneyMode); }
void TDM_Employee::SetCostBaseMoneyMode(int mode) { writeInt(E::CostBaseMoneyMode, mode, &m_kept.CostBaseMoneyMode); }

int TDM_Employee::GetGainBaseMoneyMode() const
{
    // An empty row follows setting 921: 5 when it is on, 1 when it is off or there are no
    // neighbours. A stored "2" gives 2 whatever 921 says, and unreadable text gives 1. After a
    // change of 921 this getter answers anew at once, while the copy in m_kept waits for the next
    // LoadSettings.
    const QString v = m_profile.GetValue(E::GainBaseMoneyMode.id);
    if (v.isEmpty())
        return m_context.neighbours && m_context.neighbours->DistProfile921() ? 5 : 1;
    int mode = 1;
    return TDM_Model_BasicData_SystemProfile::ParseInt(v, &mode) ? mode : 1;
}

void TDM_Employee::SetGainBaseMoneyMode(int mode) { writeInt(E::GainBaseMoneyMode, mode, &m_kept.GainBaseMoneyMode); }

void TDM_Employee::SetDefaultSettingMode(int mode)
{
    // This setting lives in the configuration file, not in the profile. The member takes the mode
    // as passed, while the file gets at least "1": a mode of 3 writes "3", a mode of 0 writes "1".
    m_defaultSettingMode = mode;
    IniFile(m_context.configFile)
        .write(QStringLiteral("Employee"), QStringLiteral("DefaultSettingMode"),
               mode > 0 ? QString::number(mode) : QStringLiteral("1"));
}

// ---- look-ups ------------------------------------------------------------------------------

QString TDM_Employee::EmployeeSql()
{
    // EmployeeStore::LoadList wraps this text in parentheses as a subquery, so it must remain one
    // complete select without a closing semicolon. The names come from inner selects, so an
    // employee whose department or job is missing still appears, with a null name.
    return QStringLiteral("select *\n"
                          ", (select vhrName from BaseData where intID=a.intDeptID)  as vhrDeptName\n"
                          ", (select vhrName from BaseData where intID=a.intJobID)  as vhrJobName\n"
                          "from Employee a\n"
                          "where (a.bitIsDel is null or a.bitIsDel=0)");
}

void TDM_Employee::GetItemGainTotals(int employeeId, const QDate &begin, const QDate &end, double &total,
                                     double &service, double &product)
{
    // Set first, so that the early return below leaves zeros rather than the caller's old numbers.
    total = 0;
    service = 0;
    product = 0;
    // Kept prepared: the wage sheet asks this for every employee in turn.
    // The span of bill numbers the period's bills hold is read from their
    // date index (the days from the first to the day after the last,
    // compared as text), and the employee's shares are read within that
    // span by the employee's and bill's index: a period costs the
    // employee's part of it, whatever the length of the history, where
    // led by the period's bills every employee's shares were read for each.
    // The dates are checked again on each bill: a bill filled on another
    // day may hold a number inside the span.
    const QString from = DbDate::toDateText(begin), to = DbDate::toDateText(end.addDays(1));
    // The upper bound is exclusive: for 1 to 31 March the dates run from 1 March up to but not
    // including 1 April, so a bill filled during the 31st counts. The five values follow the
    // question marks: the span's dates, the employee, then the dates again. Only bills with
    // intIsAccount 1 and intBackOut other than 1 are summed.
    const QList<QSqlRecord> found = m_db.records(
        QStringLiteral("select sum(c.decGainMoney) as decGainMoney, "
                       "sum(iif(b.intItemType=1, c.decGainMoney, 0)) as decGainMoney_S "
                       "from (select min(intID) as lo, max(intID) as hi from Sale_Bill where dtmFillDate>=? and "
                       "dtmFillDate<?) p cross join Sale_EntryEmployee c cross join Sale_BillEntry b cross join Sale_Bill a "
                       "where c.intEmployeeID=? and c.intSaleBillID>=p.lo and c.intSaleBillID<=p.hi and "
                       "b.intID=c.intSaleEntryID and a.intID=b.intBillID and a.dtmFillDate>=? and a.dtmFillDate<? "
                       "and (a.intIsAccount=1) and (a.intBackOut<>1)"),
        {from, to, employeeId, from, to});
    if (found.isEmpty())
        return;
    // A sum over no rows is null and reads as 0, so a period without bills ends with three zeros.
    total = found.first().value(0).toDouble();
    // Returns beyond the sales leave the total as it is and split nothing.
    if (total > 0) {
        service = Money::round(found.first().value(1).toDouble());
        total = Money::round(total);
        // Taken as the remainder instead of being summed, so service and product add up to the
        // rounded total: 100 with 60 of service leaves 40. Every item type other than 1 thus falls
        // under product.
        product = total - service;
    }
}

int TDM_Employee::FindByCardCode(const QString &cardCode, QString &name)
{
    name.clear();
    // Without this an empty code would match an employee whose stored card code is empty.
    if (cardCode.isEmpty())
        return 0;
    QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrName from Employee where (bitIsDel is null or bitIsDel=0) "
                                            "and vhrEmpCardCode=?"),
                             {cardCode});
    if (!q.next())
        return 0;
    // Reads the first match only; EmployeeStore::Check refuses a card code that another employee
    // not deleted already has. The status is not looked at, so an employee who has left is still
    // found.
    name = q.value(1).toString();
    return q.value(0).toInt();
}

void TDM_Employee::GetCardCodeAndName(int employeeId, QString &cardCode, QString &name)
{
    cardCode.clear();
    name.clear();
    // Has no filter on bitIsDel, unlike FindByCardCode, so the name of an employee marked deleted
    // can still be shown. An unknown id leaves both texts empty.
    QSqlQuery q = m_db.query(QStringLiteral("select vhrEmpCardCode, vhrName from Employee where intID=?"), {employeeId});
    if (q.next()) {
        cardCode = q.value(0).toString();
        name = q.value(1).toString();
    }
}

void TDM_Employee::GetWageItemValue(int employeeId, const QString &wageItemName, double &amount)
{
    amount = 0;
    if (employeeId == 0 || wageItemName.isEmpty())
        return;
    // The item is looked up by name among those not stopped; with no match the amount stays 0.
    QSqlQuery q = m_db.query(QStringLiteral("select intID, intIsAdd from WageItem where (bitIsStop is null or bitIsStop=0) "
                                            "and vhrName=?"),
                             {wageItemName});
    if (!q.next())
        return;
    const int itemId = q.value(0).toInt();
    const int isAdd = q.value(1).toInt();
    // Ends the first statement before the DAO runs its own; the id and the sign are copied out
    // above because the row is gone after this.
    q = QSqlQuery();
    m_dao.GetEmployeeWageItemValue(itemId, employeeId, amount);
    // An intIsAdd of -1 marks a deduction, so a value of 50 is answered as -50 and callers can
    // simply add up the amounts.
    if (isAdd == -1)
        amount = -amount;
}

void TDM_Employee::GetEmployeeList(PickList &list)
{
    // Starts the list afresh, unlike EmployeeStore::FillBaseDataList, which appends to what is
    // there.
    list.clear();
    // Employees with status 2, those who have left, are not offered. Each entry shows code and
    // name joined by a dot and carries the intID as its value.
    QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrCode, vhrName from Employee where bitIsDel=0 and intStatus<>2 "
                                            "order by vhrCode"));
    while (q.next())
        list.append(q.value(1).toString() + QLatin1Char('.') + q.value(2).toString(), q.value(0).toInt());
}

void TDM_Employee::GetEmployeeRecordText(int employeeId, QString &text)
{
    // One array gives both the select list and the names in the text, so column i always belongs
    // to name i. A change of order or content here changes the text that readers receive.
    static const char *const kFields[] = {"intID",      "vhrCode",    "vhrName",    "vhrSex",       "dtmBirthday",
                                          "dtmWork",    "intDeptID",  "intJobID",   "vhrAddress",   "vhrPostNO",
                                          "vhrLinkTel", "vhrMobile",  "vhrEMail",   "vhrQQ",        "vhrDiploma",
                                          "vrhNativePlace", "decBasePay", "bitIsDel", "vhrEmpCardCode"};
    QString fields;
    for (const char *f : kFields)
        fields += (fields.isEmpty() ? QString() : QStringLiteral(", ")) + QLatin1String(f);
    QSqlQuery q = m_db.query(QStringLiteral("select ") + fields
                                 + QStringLiteral(" from Employee where intID=? and (bitIsDel is null or bitIsDel=0)"),
                             {employeeId});
    // `text` is not cleared, so with no such employee the caller keeps what it passed in and has
    // to empty it beforehand to notice.
    if (!q.next())
        return;
    QStringList pairs;
    // Gives pairs such as "intID=7", "vhrCode=0012"; a null column leaves nothing after the equals
    // sign.
    for (int i = 0; i < int(std::size(kFields)); ++i)
        pairs << QLatin1String(kFields[i]) + QLatin1Char('=') + q.value(i).toString();
    // The text is handed over only when exactly one row matched; a second row leaves it untouched,
    // as no row does.
    if (q.next())
        return;
    text = pairs.join(QLatin1Char(','));
}

} // namespace quellix
