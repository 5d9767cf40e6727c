#pragma once

#include "CommissionSheetServices.h"
#include "Tfm_ModifyCardOperateGainSetting.h"
#include "commission/CardOperateGainRecords.h"

#include <QDialog>
#include "core/tools/Hook.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace quellix {

class SheetGrid;
class Tfrm_DateRangePanel;

// "员工办卡、充值提成明细表": the card operations and the commission recorded
// for them; an authorised user marks rows valid or invalid and re-splits an
// operation's commission. Every change queues the day figures to redo.
class Tfm_EmployeeCardOperateGainDetails : public QDialog
{
    Q_OBJECT
public:
    Tfm_EmployeeCardOperateGainDetails(const CommissionSheetServices &services, bool mayModify,
                                       QWidget *parent = nullptr);

    static void Execute(const CommissionSheetServices &services, bool mayModify, QWidget *parent = nullptr);

    CardOperateGainRecords::Filter CurrentFilter() const;
    // "提取数据".
    void Fetch();
    // "修改提成".
    void ModifyGain();
    // The "提成有效" cell of a commission row.
    void SetRowValid(int row, bool valid);
    QString StatusText() const;
    bool IsOpen() const { return m_open; }

    // The correction window; the window's own unless replaced.
    Hook<bool(const Tfm_ModifyCardOperateGainSetting::Operation &)> OpenModify{
        "Tfm_EmployeeCardOperateGainDetails::OpenModify"};

    Tfrm_DateRangePanel *RangePanel() const { return m_range; }
    QComboBox *KindBox() const { return m_kind; }
    QComboBox *EmployeeBox() const { return m_employee; }
    QComboBox *ValidityBox() const { return m_validity; }
    QCheckBox *OnlyWithGain() const { return m_onlyGain; }
    QTabWidget *Pages() const { return m_pages; }
    SheetGrid *GainGrid() const { return m_gainGrid; }
    SheetGrid *OperationGrid() const { return m_operationGrid; }
    QPushButton *FetchButton() const { return m_fetch; }
    QPushButton *ModifyButton() const { return m_modify; }

private:
    void closeLists();
    void setButtons();
    void showGains();
    void queueDay(const std::optional<QDate> &day);

    CommissionSheetServices m_s;
    bool m_mayModify = false;
    bool m_open = false;
    bool m_filling = false;
    SheetRows m_gains;
    SheetRows m_operations;
    Tfrm_DateRangePanel *m_range = nullptr;
    QComboBox *m_kind = nullptr;
    QComboBox *m_employee = nullptr;
    QComboBox *m_validity = nullptr;
    QCheckBox *m_onlyGain = nullptr;
    QTabWidget *m_pages = nullptr;
    SheetGrid *m_gainGrid = nullptr;
    SheetGrid *m_operationGrid = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_fetch = nullptr;
    QPushButton *m_modify = nullptr;
};


} // namespace quellix
