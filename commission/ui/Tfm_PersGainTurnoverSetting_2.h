#pragma once

#include "commission/CategoryBandRules.h"
#include "commission/TurnoverBandRules.h"

#include <QDialog>
#include <QList>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableWidget;
class QTableWidgetItem;

namespace quellix {

class DbConnection;
class Tdm_DAO;

// "员工(工种)区分项目类别营业额提成设置": for a job or one of its employees,
// the categories as rows and, per band of the job, the cost rate and the
// commission of walk-in and designated customers on non-card and card
// bills. A typed value is stored at once; inherited values show in grey.
class Tfm_PersGainTurnoverSetting_2 : public QDialog
{
    Q_OBJECT
public:
    Tfm_PersGainTurnoverSetting_2(DbConnection &db, Tdm_DAO &dao, bool distSpecify, bool distBillKind,
                                  QWidget *parent = nullptr);
    ~Tfm_PersGainTurnoverSetting_2() override;

    static void Execute(DbConnection &db, Tdm_DAO &dao, bool distSpecify, bool &syncToEmployees, bool distBillKind,
                        bool readOnly, QWidget *parent = nullptr);

    void Load();
    void SetReadOnly(bool readOnly);
    void Btn_AppendSectionClick();
    void Btn_DeleteSectionClick();
    // "设置业绩类别": the statistics categories and their item categories.
    void BitBtn1Click();
    void EnterValue(int row, int column, const QString &text);
    // Components per band and bill kind: 5 with designation, else 3.
    int Components() const { return m_distSpecify ? 5 : 3; }
    int ColumnsPerBand() const { return Components() * (m_distBillKind ? 2 : 1); }

    static constexpr int FirstBandColumn = 2;

    QComboBox *cmbJob = nullptr;
    QComboBox *cmbEmployee = nullptr;
    QPushButton *btnGroups = nullptr;
    QLineEdit *edtLower = nullptr;
    QLineEdit *edtUpper = nullptr;
    QPushButton *btnAppend = nullptr;
    QComboBox *cmbBands = nullptr;
    QPushButton *btnDelete = nullptr;
    QTabBar *tabCategory = nullptr;
    QTableWidget *grdValues = nullptr;
    QCheckBox *chkSync = nullptr;

private:
    void chooseJob();
    void fillBandBox();
    void buildGrid();
    void redraw();
    void setControls();
    CategoryBandRules::Slot slotOf(int row, int column) const;
    void onCellChanged(QTableWidgetItem *item);

    DbConnection &m_db;
    Tdm_DAO &m_dao;
    CategoryBandRules m_rules;
    bool m_distSpecify;
    bool m_distBillKind;
    QList<TurnoverBandRules::Band> m_bands;
    bool m_filling = false;
    bool m_readOnly = false;
};

} // namespace quellix
