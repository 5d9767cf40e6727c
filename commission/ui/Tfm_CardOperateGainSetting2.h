#pragma once

#include "commission/CardOperateGainRules.h"

#include <QDialog>
#include <QStringList>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QTabBar;
class QTableWidget;
class QTableWidgetItem;

namespace quellix {

class CommissionStores;
class Tdm_DAO;

// "会员卡办卡、充值员工提成设置": the card-issue and deposit commission of each
// card type for the current job or employee. An employee's inherited values
// are shown in grey; the cells of an operation mapped to a service item on a
// button-face background, since that item's rules decide instead.
class Tfm_CardOperateGainSetting2 : public QDialog
{
    Q_OBJECT
public:
    Tfm_CardOperateGainSetting2(CommissionStores &stores, QStringList cardTypes, QWidget *parent = nullptr);
    ~Tfm_CardOperateGainSetting2() override;

    // Opens the window modally; the keep-in-step flag goes into its check
    // box and comes back from it on close.
    static void Execute(CommissionStores &stores, bool &keepInStep, const QStringList &cardTypes, bool readOnly,
                        QWidget *parent = nullptr);

    void Load();
    void SetReadOnly(bool readOnly);
    void SetEmployeeMode(bool employeeMode);
    void mnuInitialiseClick();
    // The value typed into a cell (row of the card-type grid, value 0..3).
    void EnterValue(int row, int value, const QString &text);

    static constexpr int FirstValueColumn = 3;

    QTabBar *tabMode = nullptr;
    QTableWidget *grdOwners = nullptr;
    QGroupBox *pnlJobFilter = nullptr;
    QComboBox *cmbJobFilter = nullptr;
    QTableWidget *grdCardTypes = nullptr;
    QCheckBox *chkKeepInStep = nullptr;
    QAction *actInitialise = nullptr;

private:
    void fillOwners();
    void redraw();
    int currentOwner() const;
    void onCellChanged(QTableWidgetItem *item);

    Tdm_DAO &m_dao;
    CardOperateGainRules m_rules;
    QStringList m_cardTypes;
    QList<int> m_cardTypeIds;
    bool m_loaded = false;
    bool m_readOnly = false;
};

} // namespace quellix
