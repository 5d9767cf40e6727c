#pragma once

#include "TurnoverGainEditor.h"

#include "commission/CategoryBandRules.h"

#include <QList>

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableWidget;
class QTableWidgetItem;

namespace quellix {


// "员工(工种)区分项目类别业绩分段提成设置": tiered turnover commission per
// category. For the category chosen on the left the bands are rows, each
// with the cost rate and the commission of walk-in and designated customers
// on non-card and card bills; bands count turnover money or customers.
class Tfm_PersGainTurnoverSetting_3 : public TurnoverGainEditor
{
    Q_OBJECT
public:
    Tfm_PersGainTurnoverSetting_3(CommissionStores &stores, bool distSpecify, bool distBillKind,
                                  QWidget *parent = nullptr);
    ~Tfm_PersGainTurnoverSetting_3() override;

    void Load() override;
    // 1 money bands, 2 customer-count bands.
    void SetTurnoverMode(int mode);
    void Btn_AppendSectionClick();
    void Btn_DeleteSectionClick();
    void InitialiseMoneyClick();
    void InitialiseCountClick();
    // The value typed into a band row's cell.
    void EnterValue(int row, int column, const QString &text);

    // Columns 0 and 1 are the row number and the band; ten values follow.
    static constexpr int FirstValueColumn = 2;

    QComboBox *cmbJob = nullptr;
    QComboBox *cmbEmployee = nullptr;
    QPushButton *btnGroups = nullptr;
    QTabBar *tabTurnoverMode = nullptr;
    QTabBar *tabCategory = nullptr;
    QTableWidget *grdCategories = nullptr;
    QLineEdit *edtLower = nullptr;
    QLineEdit *edtUpper = nullptr;
    QPushButton *btnAppend = nullptr;
    QPushButton *btnDelete = nullptr;
    QTableWidget *grdBands = nullptr;
    QAction *actInitialiseMoney = nullptr;
    QAction *actInitialiseCount = nullptr;

private:
    void applyReadOnly() override;
    void chooseJob();
    void fillCategories();
    void loadBandRows();
    void showBands();
    void applyColumns();
    void setControls();
    int currentCategory() const;
    void onCellChanged(QTableWidgetItem *item);

    CategoryBandRules m_rules;
    QList<CategoryBandRules::BandRow> m_bandRows;
    QList<int> m_shownBands; // m_bandRows index of each band grid row
};

} // namespace quellix
