/*
 * Declares a dialog built around three grids: the shift classes, the months, and the days of a
 * month. The command methods and widget accessors are public, so calling code can drive and read
 * the form without going through its buttons. The class list, the class under edit, the work-day
 * marks and the clicked cell are members, so one command can build on what an earlier one left.
 */
#pragma once

#include "StaffForms.h"
#include "staff/AttendanceStore.h"

#include <QDialog>

#include <memory>

// Only pointers to these widgets appear below, so code that calls into a returned grid or edit
// must include that widget's own header.
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quellix {

// The shop's shift classes, and in work-day mode the days on which each
// class works or rests against its weekend rule, month by month.
class Tfm_AttendanceClassSetting : public QDialog
{
    Q_OBJECT
public:
    Tfm_AttendanceClassSetting(const StaffServices &services, QWidget *parent = nullptr);
    ~Tfm_AttendanceClassSetting() override;

    void Prepare();
    void SetReadOnly(bool readOnly);

    // Commands, as the buttons run them.
    void Btn_ClassAppendClick();
    void Btn_ClassDeleteClick();
    void Btn_ClassPostClick();
    void Btn_ClassCancelClick();
    void Btn_ClassDefaultClick();
    void Btn_SetWoekDayClick();
    void Btn_MonthAppendClick();
    // The day grid's cell (row of the shown month, class column from 2).
    void DayCellClick(int row, int column);
    // Unlike DayCellClick this takes no cell, so its target comes from what the dialog already
    // holds, not from the caller.
    void DayCellDblClick();
    void DayCellDelete();

    QTableWidget *ClassGrid() const { return DBGridEh_ClassSet; }
    QTableWidget *MonthGrid() const { return DBGridEh_Month; }
    QTableWidget *DayGrid() const { return DBGridEh_MonthDays; }
    QLineEdit *CodeEdit() const { return m_code; }
    QLineEdit *NameEdit() const { return m_name; }
    QLineEdit *StartEdit() const { return m_start; }
    QLineEdit *EndEdit() const { return m_end; }
    bool Editing() const { return m_editing; }
    bool WorkDayMode() const { return m_workDayMode; }
    QPushButton *Button(const QString &caption) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadClasses(int keepId);
    void showCurrentClass();
    void fillMonths(const QStringList &months);
    void showMonthDays();
    void refreshButtons();
    void setEditing(bool on);
    const AttendanceStore::ShiftClass *currentClass() const;

    StaffServices m_services;
    std::unique_ptr<AttendanceStore> m_store;
    QList<AttendanceStore::ShiftClass> m_classes;
    // Held by value beside m_classes, so a change made here does not reach the list by itself.
    AttendanceStore::ShiftClass m_edited;
    QStringList m_months;
    // value() gives false for a missing key too, so only contains() or find() tells a day without
    // an entry from one stored as false.
    QHash<AttendanceStore::DayKey, bool> m_workDays;
    bool m_editing = false;
    bool m_filling = false;
    bool m_workDayMode = false;
    bool m_readOnly = false;
    int m_clickedClass = 0;
    // Starts as a null date, for which isValid() is false.
    QDate m_clickedDate;

    QTableWidget *DBGridEh_ClassSet = nullptr;
    QTableWidget *DBGridEh_Month = nullptr;
    QTableWidget *DBGridEh_MonthDays = nullptr;
    QLabel *StatusBar_ClassSet = nullptr;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_start = nullptr;
    QLineEdit *m_end = nullptr;
    QCheckBox *m_restSaturday = nullptr;
    QCheckBox *m_restSunday = nullptr;
    QPushButton *Btn_ClassAppend = nullptr;
    QPushButton *Btn_ClassDelete = nullptr;
    QPushButton *Btn_ClassPost = nullptr;
    QPushButton *Btn_ClassCancel = nullptr;
    QPushButton *Btn_ClassDefault = nullptr;
    QPushButton *Btn_SetWoekDay = nullptr;
    QPushButton *Btn_MonthAppend = nullptr;
};

} // namespace quellix
