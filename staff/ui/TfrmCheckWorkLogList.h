#pragma once

#include "CheckWorkListForm.h"
#include "staff/CheckWorkStore.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quellix {

class IStaffSystem;

// What the check-work record screens use besides their store.
struct CheckWorkContext
{
    // The business clock and the logged-in user.
    IStaffSystem *system = nullptr;
    // Runs a function number; false with the text it ended with.
    std::function<bool(int functionId, QString &message)> runFunction;
};

// The records of the month ("考勤复核"): entered, changed and deleted while
// unaudited, audited one by one or all at once.
class TfrmCheckWorkLogList : public CheckWorkListForm
{
    Q_OBJECT
public:
    TfrmCheckWorkLogList(CheckWorkStore &store, CheckWorkContext context, QWidget *parent = nullptr);
    ~TfrmCheckWorkLogList() override;
    void Reload() override;

    void mnuEditClick() override;
    void mnuDelClick() override;
    void mnuAuditingClick();
    void mnuAuditAllClick();
    void mnuFindClick();
    void mnuReportClick();

protected:
    void runEditor(int mode, int id) override;
    QString deleteQuestion() override;
    void deleteRow(int id) override;

private:
    bool currentAudited() const;

    CheckWorkStore &m_store;
    CheckWorkContext m_context;
    std::unique_ptr<MemTable> m_findRows;
};

// One record ("考勤登记"): mode 1 registers new ones one after another,
// mode 2 changes one.
class TfrmCheckWorkLogEdit : public QDialog
{
    Q_OBJECT
public:
    TfrmCheckWorkLogEdit(CheckWorkStore &store, CheckWorkContext context, int mode, int id, const QString &caption,
                         QWidget *parent = nullptr);

    void BtnOKClick();
    void btnBtnAuditingClick();
    void DBCBXEh_WorkClassUpdateData();
    void DBCBXEh_StatusUpdateData();
    void DBCHKEh_FactTimeClick();

    QComboBox *ClassBox() const { return m_workClass; }
    QComboBox *EmployeeBox() const { return m_employee; }
    QComboBox *InOutBox() const { return m_inOut; }
    QComboBox *StatusBox() const { return m_status; }
    QLabel *TimesLabel() const { return m_times; }
    QLabel *MoneyLabel() const { return m_money; }
    QCheckBox *FactTimeBox() const { return m_factTimeBox; }
    QDateTimeEdit *FactTimeEdit() const { return m_factTime; }

private:
    void save(bool audit);
    void showRecord();

    CheckWorkStore &m_store;
    CheckWorkContext m_context;
    int m_mode;
    CheckWorkStore::Record m_record;
    QList<CheckWorkStore::Shift> m_shifts;
    QList<CheckWorkStore::Status> m_statuses;
    QComboBox *m_workClass = nullptr;
    QLabel *m_times = nullptr;
    QComboBox *m_employee = nullptr;
    QComboBox *m_inOut = nullptr;
    QComboBox *m_status = nullptr;
    QLabel *m_property = nullptr;
    QLabel *m_money = nullptr;
    QLineEdit *m_reason = nullptr;
    QCheckBox *m_factTimeBox = nullptr;
    QDateTimeEdit *m_factTime = nullptr;
};

} // namespace quellix
