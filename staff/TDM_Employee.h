#pragma once

#include "IEmployeeLookup.h"
#include "IEmployeeNeighbours.h"
#include <QDate>
#include <QString>

#include <functional>

namespace quellix {

class DbConnection;
class PickList;
class TDM_Model_BasicData_SystemProfile;
class Tdm_DAO;
struct ProfileSetting;

// The employee settings (rows 104-123 of category "Employee") that steer
// commission, turnover and wages everywhere, with the values most readers
// need kept in memory from start-up, and the few look-ups over Employee and
// WageItem that other areas share. It shows nothing; database errors reach
// the caller.
class TDM_Employee : public IEmployeeLookup
{
public:
    struct Context
    {
        // config.ini, where the commission forms' opening page is kept.
        QString configFile;
        // Setting 921 (122 then defaults to 5) and the back-calculation's
        // copy of 119; without them 921 reads off and nothing is passed on.
        IEmployeeNeighbours *neighbours = nullptr;
    };

    // The values LoadSettings reads and every writer here keeps current.
    struct KeptSettings
    {
        bool DistSpecify = false;                   // 107
        bool TurnoverGain_Every = false;            // 108
        bool TurnoverGain_ItemKind = false;         // 109
        bool DistProductItemGain = false;           // 110
        bool DistBillKind = false;                  // 112
        bool CreateCardGainBaseOFV = false;         // 113
        int TurnoverCalcMode = 0;                   // 116
        int MonthFirstDay = 0;                      // 117
        bool TurnoverGain_ItemKind_Section = false; // 118
        bool AutoUploadEmpItemTurnover = false;     // 119
        int TurnoverBaseMoneyMode = 0;              // 120
        int CostBaseMoneyMode = 0;                  // 121
        int GainBaseMoneyMode = 0;                  // 122
        bool TurnoverGainCalcCardTurnover = false;  // 123
    };

    TDM_Employee(DbConnection &db, TDM_Model_BasicData_SystemProfile &profile, Tdm_DAO &dao, Context context);
    TDM_Employee(const TDM_Employee &) = delete;
    TDM_Employee &operator=(const TDM_Employee &) = delete;

    void LoadSettings();
    const KeptSettings &Kept() const { return m_kept; }

    // Readers read the row at each call; writers append a missing row.
    QString GetCalcItemGainType() const;
    void SetCalcItemGainType(const QString &value);
    QString GetPersCategoryUpdatePersParam() const;
    void SetPersCategoryUpdatePersParam(const QString &value);
    QString GetTurnoverPersCategoryUpdatePersParam() const;
    void SetTurnoverPersCategoryUpdatePersParam(const QString &value);
    bool GetDistSpecify() const;
    void SetDistSpecify(bool on);
    bool GetTurnoverGainEvery() const;
    void SetTurnoverGainEvery(bool on);
    bool GetTurnoverGainItemKind() const;
    void SetTurnoverGainItemKind(bool on);
    bool GetDistProductItemGain() const;
    void SetDistProductItemGain(bool on);
    bool GetJobChangeEmployeeSync() const;
    void SetJobChangeEmployeeSync(bool on);
    bool GetDistBillKind() const;
    void SetDistBillKind(bool on);
    bool GetCreateCardGainBaseOFV() const;
    void SetCreateCardGainBaseOFV(bool on);
    int GetTurnoverCalcMode() const;
    void SetTurnoverCalcMode(int mode);
    int GetMonthFirstDay() const;
    void SetMonthFirstDay(int day);
    bool GetTurnoverGainItemKindSection() const;
    void SetTurnoverGainItemKindSection(bool on);
    bool GetAutoUploadEmpItemTurnover() const;
    void SetAutoUploadEmpItemTurnover(bool on);
    int GetTurnoverBaseMoneyMode() const;
    void SetTurnoverBaseMoneyMode(int mode);
    int GetCostBaseMoneyMode() const;
    void SetCostBaseMoneyMode(int mode);
    int GetGainBaseMoneyMode() const;
    void SetGainBaseMoneyMode(int mode);
    bool GetTurnoverGainCalcCardTurnover() const;
    void SetTurnoverGainCalcCardTurnover(bool on);

    // The commission forms' opening page; only this run remembers it.
    int GetDefaultSettingMode() const { return m_defaultSettingMode; }
    void SetDefaultSettingMode(int mode);

    // The employees not deleted with their department and job names
    // (vhrDeptName, vhrJobName); forms wrap it as a sub-query.
    static QString EmployeeSql();

    // Item commission of settled, not voided bills whose fill date falls on
    // a day of [begin, end]: total, service lines and product lines.
    void GetItemGainTotals(int employeeId, const QDate &begin, const QDate &end, double &total, double &service,
                           double &product);
    // The employee (not deleted) of a card code; 0 and an empty name when none.
    int FindByCardCode(const QString &cardCode, QString &name) override;
    // Deleted employees are found too; both empty when there is none.
    void GetCardCodeAndName(int employeeId, QString &cardCode, QString &name) override;
    // The employee's amount of the active wage item of that name, negated
    // for a penalty item; 0 when there is no such item.
    void GetWageItemValue(int employeeId, const QString &wageItemName, double &amount);
    // Employees neither deleted nor left, as "code.name" by code.
    void GetEmployeeList(PickList &list);
    // "intID=..,vhrCode=..,..." of the employee (not deleted); `text` stays
    // as it was unless exactly one row is found.
    void GetEmployeeRecordText(int employeeId, QString &text);

private:
    bool readSwitch(const ProfileSetting &s) const;
    void writeSwitch(const ProfileSetting &s, bool on, bool *kept);
    int readInt(const ProfileSetting &s) const;
    void writeInt(const ProfileSetting &s, int value, int *kept);
    bool readStoreBool(const ProfileSetting &s) const;

    DbConnection &m_db;
    TDM_Model_BasicData_SystemProfile &m_profile;
    Tdm_DAO &m_dao;
    Context m_context;
    KeptSettings m_kept;
    int m_defaultSettingMode = 0;
};

} // namespace quellix
