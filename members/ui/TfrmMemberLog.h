#pragma once

#include "MemberFormServices.h"

#include <QDialog>

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;

namespace quellix {

class MemTable;

// "顾客消费记录": one consumption-log row of a customer, new or edited in
// the member module's log table and stored on the member service.
class TfrmMemberLog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int ModeNew = 1;
    static constexpr int ModeEdit = 2;
    static constexpr int ModeSaved = 3;

    TfrmMemberLog(MemberFormServices services, int mode, int memberId, const QString &memberName,
                  QWidget *parent = nullptr);
    ~TfrmMemberLog() override;

    static void Execute(const MemberFormServices &services, int mode, int memberId, const QString &memberName,
                        QWidget *parent = nullptr);

    // False (after "没有数据可以修改"-like messages) when nothing can be edited.
    bool Prepare();
    void btnOKClick();
    void EmployeePicked(const QString &name);
    int Mode() const { return m_mode; }

    QLineEdit *Edit(const QString &field) const;
    QDateTimeEdit *DateEdit() const { return m_date; }
    QComboBox *EmployeeList() const { return m_employees; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rowToEdits();
    void fail(QWidget *focus, const QString &text);

    MemberFormServices m_s;
    MemTable &m_log;
    int m_mode;
    int m_memberId;
    QString m_memberName;
    QList<QPair<QString, QLineEdit *>> m_edits;
    QDateTimeEdit *m_date = nullptr;
    QComboBox *m_employees = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_close = nullptr;
};

} // namespace quellix
