#pragma once

#include "TurnoverGainEditor.h"

#include "commission/TurnoverBandRules.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

namespace quellix {


// "员工(工种)营业额提成设置": the turnover bands shared by all, and per band
// the commission of every job or employee. A typed value is stored at once;
// an employee's value he inherits from his job shows in grey.
class Tfm_PersGainTurnoverSetting : public TurnoverGainEditor
{
    Q_OBJECT
public:
    Tfm_PersGainTurnoverSetting(CommissionStores &stores, bool distSpecify, QWidget *parent = nullptr);
    ~Tfm_PersGainTurnoverSetting() override;

    void Load() override;
    // 1 jobs, 2 employees.
    void SetPage(int page);
    void Btn_AppendSectionClick();
    void Btn_DeleteSectionClick();
    // The value typed into a grid cell.
    void EnterValue(int row, int column, const QString &text);

    static constexpr int FirstBandColumn = 2;
    int ValuesPerBand() const { return m_distSpecify ? 4 : 2; }

    QTabBar *tabPage = nullptr;
    QComboBox *cmbJobFilter = nullptr;
    QLineEdit *edtLower = nullptr;
    QLineEdit *edtUpper = nullptr;
    QPushButton *btnAppend = nullptr;
    QComboBox *cmbBands = nullptr;
    QPushButton *btnDelete = nullptr;
    QTableWidget *grdValues = nullptr;
    QWidget *pnlLegend = nullptr;

private:
    void applyReadOnly() override;
    void buildGrid();
    void fillBandBox();
    void redraw();
    void setControls();
    void onCellChanged(QTableWidgetItem *item);

    TurnoverBandRules m_rules;
};

} // namespace quellix
