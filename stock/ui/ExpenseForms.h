#pragma once

#include "stock/TDM_Expense.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QCompleter;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace quellix {

class FunctionRegistry;

// What the income and expense windows ask of the rest of the program: the
// business clock, the user, the void rules and the bill finder. Start-up
// answers from the system module and the shell; tests give their own.
class IExpenseFormHost
{
public:
    virtual ~IExpenseFormHost() = default;
    virtual QDateTime Now() = 0;
    virtual QString UserName() = 0;
    // Setting 926: only today's bills may be voided.
    virtual bool OnlyBackOutToday() = 0;
    // The administrator's consent to void (false: refused or cancelled).
    virtual bool ConfirmVoid(QWidget *parent) = 0;
    // The list of bills ("查找"): the bill chosen to view (0 none), or a
    // new bill asked for.
    virtual int FindBill(TDM_Expense &expense, QWidget *parent, bool &startNew) = 0;
};

// What the income and expense windows are opened with; both required.
struct ExpenseFormServices
{
    TDM_Expense *expense = nullptr;
    IExpenseFormHost *host = nullptr;
};

// The income and expense bill ("店内收入、支出"): one bill at a time, saved,
// audited, voided or deleted through TDM_Expense.
class TfrmExpenseBill : public QDialog
{
    Q_OBJECT

public:
    enum EditState { Showing = 0, New = 1, Changed = 2, Saved = 3 };

    TfrmExpenseBill(const ExpenseFormServices &services, int billId, int defaultType, QWidget *parent = nullptr);
    static void Execute(const ExpenseFormServices &services, int billId, int defaultType, QWidget *parent = nullptr);

    void NewBill();
    bool SaveBill();
    void DeleteBill();
    void AuditBill();
    void VoidBill();
    void Navigate(TDM_Expense::Selector selector);
    void GotoBill();
    void FindBill();
    void BatchAudit();
    void InsertLine();
    void DeleteLine();

    const TDM_Expense::Bill &Bill() const { return m_bill; }
    int State() const { return m_state; }
    QTableWidget *Lines() const { return m_lines; }
    QComboBox *TypeBox() const { return m_type; }
    QLineEdit *RemarkEdit() const { return m_remark; }
    QDateEdit *DateEdit() const { return m_date; }
    QLabel *StampLabel() const { return m_stamp; }
    QLabel *TotalLabel() const { return m_total; }
    QPushButton *Button(const QString &caption) const;

protected:
    // Enter walks the header to the lines; Enter in the remark offers to save.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showBill();
    void readBill();
    void changed();
    // Asks to save a new or changed bill; false: stay.
    bool confirmLeave();
    void guarded(const std::function<void()> &step);
    void updateTotal();

    ExpenseFormServices m_s;
    int m_defaultType;
    TDM_Expense::Bill m_bill;
    int m_state = Showing;
    bool m_loading = false;
    QLineEdit *m_code;
    QComboBox *m_type;
    QDateEdit *m_date;
    QComboBox *m_doMan;
    QLineEdit *m_remark;
    QLineEdit *m_fillMan, *m_editMan, *m_editTime;
    QLabel *m_stamp;
    QLabel *m_total;
    QTableWidget *m_lines;
    QCompleter *m_itemNames = nullptr;
    QList<QPushButton *> m_buttons;
};

// Asks for a bill code ("转到").
class TfrmExpenseGoto : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmExpenseGoto(QWidget *parent = nullptr);
    QLineEdit *CodeEdit() const { return m_code; }
    // The code entered, empty when cancelled.
    static QString Execute(QWidget *parent);

private:
    QLineEdit *m_code;
};

// Audits many unaudited bills at once ("店内开支单据批量审核").
class TfrmExpenseAuditBatch : public QDialog
{
    Q_OBJECT

public:
    TfrmExpenseAuditBatch(const ExpenseFormServices &services, QWidget *parent = nullptr);
    static void Execute(const ExpenseFormServices &services, QWidget *parent);

    void SelectAll();
    void InvertSelection();
    void Audit();
    QTableWidget *Grid() const { return m_grid; }
    QProgressBar *Progress() const { return m_progress; }

private:
    ExpenseFormServices m_s;
    QList<QVariantMap> m_rows;
    QTableWidget *m_grid;
    QProgressBar *m_progress;
};

// Declares function 601 with its opener.
class ExpenseForms
{
public:
    using Services = ExpenseFormServices;
    static void Register(FunctionRegistry &registry, const Services &services);
    // The shared list window of "查找" over the module's bills: the bill
    // chosen (0 none); `startNew` when a new bill was asked for.
    static int ChooseBill(TDM_Expense &expense, QWidget *parent, bool &startNew);
};

} // namespace quellix
