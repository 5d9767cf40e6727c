#pragma once

#include "sale/TDM_Sale.h"

#include <QDialog>
#include <QTimer>

#include <array>
#include <functional>
#include "core/tools/Hook.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quellix {

class SaleEntryLines;
class Tfm_SelectItemTool;
class Tfrm_SvrItemInput;

// Enters bill lines from the keyboard ("新增消费项目输入"): the cashier picks
// an item by short code or bar code, answers only the fields chosen to be
// asked for every item, names up to five serving employees and goes on to
// the next item. Every line it makes is a line of the bound line frame,
// under all of that frame's rules; the cashier saves them after it closes.
class Tfm_ConsumeItemInput : public QDialog
{
    Q_OBJECT

public:
    using Options = TDM_Sale::ItemInputOptions;
    static constexpr int EmployeeRows = 5;
    enum Buttons { LoopAppend, Ok, Cancel, DeletePrevious, ButtonCount };

    explicit Tfm_ConsumeItemInput(QWidget *parent = nullptr);
    ~Tfm_ConsumeItemInput() override;

    // Binds the dialog to the frame of the bill just loaded.
    void Bind(Tfrm_SvrItemInput *frame);
    // Opens on a new line of kind 1 (services) or 2 (products).
    int Execute(int kind);
    // Called by the frame after a line's item changed.
    void ItemChosen();
    // The dialog shows a line whose item is of another kind than `kind`.
    bool IsOtherKind(int kind) const;
    // The next Bind fills the item lists again.
    void ResetItemLists() { m_listsFilled = false; }

    void SetOptions(const Options &options);
    Options GetOptions() const;
    Hook<void(const Options &)> OnOptionsChanged{"Tfm_ConsumeItemInput::OnOptionsChanged"};
    // Set by the frame before opening, cleared after.
    Hook<void(const QString &command)> OnCommand{"Tfm_ConsumeItemInput::OnCommand", HookUse::Listener};
    void SetPriceEditable(bool on) { m_priceEditable = on; }
    void SetDispatchEnabled(bool on) { m_dispatchEnabled = on; }
    void SetSpaceAsOk(bool on) { m_spaceAsOk = on; }
    void SetItemPicker(Tfm_SelectItemTool *picker) { m_picker = picker; }
    // What start-up gives the run's one dialog: the options the sale module
    // holds, their saver and the space key of the card-number cashier.
    void Configure(TDM_Sale &sale);

    // The line the dialog edits (index into the frame's lines), -1 when none.
    int CurrentLine() const;
    QComboBox *ItemBox(int kind) const { return kind == 2 ? m_productBox : m_serviceBox; }
    QLineEdit *BarCodeEdit() const { return m_barCode; }
    QLineEdit *AmountEdit() const { return m_amount; }
    QComboBox *EmployeeBox(int row) const { return m_employeeBoxes[row]; }
    QCheckBox *DesignatedBox(int row) const { return m_designated[row]; }
    QLabel *EmployeeLabel(int row) const { return m_employeeLabels[row]; }
    QPushButton *Button(int which) const { return m_buttons[which]; }
    QCheckBox *AskBox(const QString &caption) const;
    QRadioButton *ModeButton(int mode) const { return mode == 2 ? m_barMode : m_pinyinMode; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void NewEntry();
    void applyInputMode();
    void loadEmployeeRows();
    bool takeItem(int itemId);
    void chooseItem(int itemId, bool fromLetters);
    // The dispatch options' boxes with the option names of the dispatch module.
    struct DispatchOption
    {
        QCheckBox *box;
        const char *option;
    };
    std::array<DispatchOption, 3> dispatchOptions() const;
    void submitBarCode();
    void storePending();
    void dropPending();
    void sendAutoArrange();
    void notifyOptions();
    void showLineValues();
    bool editLine(const std::function<void(SaleEntryLines &, int)> &change);
    int kind() const;

    Tfrm_SvrItemInput *m_frame = nullptr;
    Tfm_SelectItemTool *m_picker = nullptr;
    int m_lineRef = 0;
    bool m_inserting = false;
    bool m_bound = false;
    bool m_listsFilled = false;
    bool m_priceEditable = true;
    bool m_dispatchEnabled = false;
    bool m_spaceAsOk = false;
    bool m_filling = false;
    int m_rowSlots[EmployeeRows] = {};

    QRadioButton *m_serviceKind = nullptr;
    QRadioButton *m_productKind = nullptr;
    QRadioButton *m_pinyinMode = nullptr;
    QRadioButton *m_barMode = nullptr;
    QComboBox *m_serviceBox = nullptr;
    QComboBox *m_productBox = nullptr;
    QLineEdit *m_itemName = nullptr;
    QLineEdit *m_barCode = nullptr;
    QLabel *m_barLabel = nullptr;
    QWidget *m_kindBar = nullptr;
    QLineEdit *m_amount = nullptr;
    QLineEdit *m_price = nullptr;
    QLineEdit *m_discount = nullptr;
    QLineEdit *m_afterDiscount = nullptr;
    QLineEdit *m_note = nullptr;
    QLineEdit *m_total = nullptr;
    QLineEdit *m_unit = nullptr;
    QLabel *m_employeeLabels[EmployeeRows] = {};
    QComboBox *m_employeeBoxes[EmployeeRows] = {};
    QCheckBox *m_designated[EmployeeRows] = {};
    QCheckBox *m_askAmount = nullptr;
    QCheckBox *m_askPrice = nullptr;
    QCheckBox *m_askDiscount = nullptr;
    QCheckBox *m_askAfterDiscount = nullptr;
    QCheckBox *m_askNote = nullptr;
    QCheckBox *m_askEmployees = nullptr;
    QCheckBox *m_autoAppend = nullptr;
    QCheckBox *m_sameLastItem = nullptr;
    QCheckBox *m_enterTail = nullptr;
    QCheckBox *m_autoArrange = nullptr;
    QCheckBox *m_arrangePrint = nullptr;
    QCheckBox *m_arrangePrior = nullptr;
    QPushButton *m_buttons[ButtonCount] = {};
    QTimer m_barTimer;
    QTimer m_autoTimer;
};

} // namespace quellix
