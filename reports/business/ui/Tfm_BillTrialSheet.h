/*
 * Declares a dialog that keeps its own copy of a business day and works on it through a
 * BillTrialSheet held by reference. The public handlers take plain values such as a row, an id or
 * a flag, so code can drive them without simulating clicks, and the accessors expose the resulting
 * state. The current bill, the current line and the pending, note and editing flags are shared
 * between the handlers as members. The full BillTrialSheet header is needed because its nested
 * types are used here and one is stored by value.
 */
#pragma once

#include "reports/business/BillTrialSheet.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace quellix {

// Declared inside the namespace because the grid belongs to quellix; the same line outside it
// would name a different type.
class SheetGrid;

// The manager's audit of a business day's cashier bills ("收银帐单审核"):
// the bills with their lines, serving employees and payments, the
// correction of a line's serving employees, the header, the line note, the
// audit mark and the rebuilds of the day's tables.
class Tfm_BillTrialSheet : public QDialog
{
    Q_OBJECT

public:
    // The sheet is kept as a reference in m_sheet, so the caller's object has to outlive the
    // dialog.
    Tfm_BillTrialSheet(BillTrialSheet &sheet, bool readOnly, int auditorId, const QDate &businessDate,
                       QWidget *parent = nullptr);
    static void Execute(BillTrialSheet &sheet, bool readOnly, int auditorId, const QDate &businessDate,
                        QWidget *parent = nullptr);

    void LoadDay();
    void ApplyFilter();
    // The bill shown at a grid row.
    void ShowBill(int gridRow);
    void ShowLine(int gridRow);
    // "刷新项目提成额并保存" and "恢复改动前状态".
    void RecalcGainMoneyClick();
    void ResumeGainStatusClick();
    void SetEmployee(int personRow, int employeeId);
    void AuditToggled(bool on);
    void EditClick();
    void SaveHeaderClick();
    void SaveNoteClick();
    void SpecialOperation(int which);

    bool ChangesPending() const { return m_pending; }
    // Returns a reference into the dialog, as Persons() does: it ends with the dialog and shows
    // later changes to the member, so copy it to keep a snapshot.
    const BillTrialSheet::Day &CurrentDay() const { return m_day; }
    const QList<BillTrialSheet::GainPerson> &Persons() const { return m_persons; }
    int CurrentBillId() const { return m_billId; }

    QComboBox *ComboBox_Date = nullptr;
    QComboBox *ComboBox_Banker = nullptr;
    QComboBox *ComboBox_Trial = nullptr;
    QLineEdit *Edit_ExtraCode = nullptr;
    QComboBox *ComboBox_Range = nullptr;
    QComboBox *ComboBox_Sort = nullptr;
    QCheckBox *CheckBox_Union = nullptr;
    SheetGrid *GridBills = nullptr;
    QLabel *Label_BillCode = nullptr;
    QLineEdit *Edit_AddCode = nullptr;
    QComboBox *ComboBox_Sex = nullptr;
    QPushButton *Btn_Bill_Edit = nullptr;
    QPushButton *Btn_Bill_Save = nullptr;
    QCheckBox *CheckBox_BillTrail = nullptr;
    QTabWidget *Pages = nullptr;
    SheetGrid *GridLines = nullptr;
    QTableWidget *GridGain = nullptr;
    QPushButton *Label_RecalcGainMoney = nullptr;
    QPushButton *Label_ResumeGainStatus = nullptr;
    QPlainTextEdit *Memo_Note = nullptr;
    QPushButton *Btn_NoteSave = nullptr;
    QPushButton *Btn_NoteCancel = nullptr;
    SheetGrid *GridPays = nullptr;
    SheetGrid *GridTimes = nullptr;
    QLabel *StatusBar = nullptr;
    // The empty braces set all five pointers to null until actions are assigned.
    QAction *Special[5] = {};

private:
    void fillPersons();
    void personEdited(int row, int column);
    void updateControls();
    int currentBillRow() const;
    int currentLineRow() const;

    BillTrialSheet &m_sheet;
    bool m_readOnly;
    int m_auditor;
    BillTrialSheet::Day m_day;
    std::vector<std::size_t> m_bills;
    std::vector<std::size_t> m_lines;
    QList<BillTrialSheet::GainPerson> m_persons;
    QList<QPair<int, QString>> m_employees;
    // Together with m_line = -1 this is the starting state, before any bill or line has been
    // picked.
    int m_billId = 0;
    int m_line = -1;
    bool m_pending = false;
    bool m_noteChanged = false;
    bool m_editing = false;
    bool m_filling = false;
};

} // namespace quellix
