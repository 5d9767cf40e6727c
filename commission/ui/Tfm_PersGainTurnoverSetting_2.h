#pragma once

#include "TurnoverGainEditor.h"

#include "commission/CategoryBandRules.h"
#include "commission/TurnoverBandRules.h"

#include <QList>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableWidget;
class QTableWidgetItem;

namespace quellix {


// "员工(工种)区分项目类别营业额提成设置": for a job or one of its employees,
// the categories as rows and, per band of the job, the cost rate and the
// commission of walk-in and designated customers on non-card and card
// bills. A typed value is stored at once; inherited values show in grey.
class Tfm_PersGainTurnoverSetting_2 : public TurnoverGainEditor
{
    Q_OBJECT
public:
    Tfm_PersGainTurnoverSetting_2(CommissionStores &stores, bool distSpecify, bool distBillKind,
                                  QWidget *parent = nullptr);
    ~Tfm_PersGainTurnoverSetting_2() override;

    void Load() override;
    void Btn_AppendSectionClick();
    void Btn_DeleteSectionClick();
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

private:
    void applyReadOnly() override;
    void chooseJob();
    void fillBandBox();
    void buildGrid();
    void redraw();
    void setControls();
    CategoryBandRules::Slot slotOf(int row, int column) const;
    void onCellChanged(QTableWidgetItem *item);

    CategoryBandRules m_rules;
    QList<TurnoverBandRules::Band> m_bands;
};

} // namespace quellix
