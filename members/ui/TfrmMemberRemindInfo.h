#pragma once

#include "MemberFormServices.h"

#include "core/data/MemTable.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace quellix {

// "顾客提醒信息": one reminder of a customer, one-off or every so many
// days, saved through the member service.
class TfrmMemberRemindInfo : public QDialog
{
    Q_OBJECT
public:
    static constexpr int ModeEdit = 2;
    static constexpr int ModeNew = 3;

    TfrmMemberRemindInfo(MemberFormServices services, MemTable &reminders, int mode, QWidget *parent = nullptr);

    // The saved reminder's id, 0 when cancelled. A new reminder is appended
    // to the caller's table, an edited one replaces its current row.
    static int Execute(const MemberFormServices &services, MemTable &reminders, int mode, QWidget *parent = nullptr);

    // False (after "没有数据可以修改") when there is nothing to edit.
    bool Prepare();
    void btnOKClick();
    int SavedID() const { return m_savedId; }

    QComboBox *MemberCombo() const { return m_member; }
    QRadioButton *OneOff() const { return m_oneOff; }
    QRadioButton *Periodic() const { return m_periodic; }
    QLineEdit *DateEdit() const { return m_date; }
    QLineEdit *DaysEdit() const { return m_days; }
    QPlainTextEdit *ContentEdit() const { return m_content; }

private:
    void fail(QWidget *focus, const QString &text);

    MemberFormServices m_s;
    MemTable &m_caller;
    MemTable m_row;
    int m_mode;
    int m_savedId = 0;
    QComboBox *m_member = nullptr;
    QRadioButton *m_oneOff = nullptr;
    QRadioButton *m_periodic = nullptr;
    QLineEdit *m_date = nullptr;
    QLineEdit *m_days = nullptr;
    QPlainTextEdit *m_content = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_back = nullptr;
};

} // namespace quellix
