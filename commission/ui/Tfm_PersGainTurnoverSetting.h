#pragma once

#include "commission/TurnoverBandRules.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

namespace quellix {

class DbConnection;
class Tdm_DAO;

// "员工(工种)营业额提成设置": the turnover bands shared by all, and per band
// the commission of every job or employee. A typed value is stored at once;
// an employee's value he inherits from his job shows in grey.
class Tfm_PersGainTurnoverSetting : public QDialog
{
    Q_OBJECT
public:
    Tfm_PersGainTurnoverSetting(DbConnection &db, Tdm_DAO &dao, bool distSpecify, QWidget *parent = nullptr);
    ~Tfm_PersGainTurnoverSetting() override;

    // Opens the window modally; the sync flag goes into its check box and
    // comes back from it.
    static void Execute(DbConnection &db, Tdm_DAO &dao, bool distSpecify, bool &syncToEmployees, bool readOnly,
                        QWidget *parent = nullptr);

    void Load();
    void SetReadOnly(bool readOnly);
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
    QCheckBox *chkSync = nullptr;
    QWidget *pnlLegend = nullptr;

private:
    void buildGrid();
    void fillBandBox();
    void redraw();
    void setControls();
    void onCellChanged(QTableWidgetItem *item);

    TurnoverBandRules m_rules;
    bool m_distSpecify;
    bool m_filling = false;
    bool m_readOnly = false;
};

} // namespace quellix
