#pragma once

#include "cards/FundModeSetting.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace quellix {

class MemTableModel;
struct CardTypeServices;

// The further deposit modes of one package card type ("卡类型开卡套餐模式定制"):
// create, change and delete them on the server. A type not created by this
// shop can be looked at; creating and saving are refused.
class Tfm_FundModeSetting : public QDialog
{
    Q_OBJECT
public:
    Tfm_FundModeSetting(const CardTypeServices &services, int cardTypeId, bool readOnly, const QString &cardTypeText,
                        QWidget *parent = nullptr);

    static void ShowFundModeSetting(const CardTypeServices &services, int cardTypeId, bool readOnly,
                                    const QString &cardTypeText, QWidget *parent = nullptr);

    FundModeSetting &Data() { return m_data; }
    QPushButton *SaveButton() const { return m_save; }
    QPushButton *NewButton() const { return m_new; }
    QLineEdit *NewNameEdit() const { return m_newName; }

    void reject() override;

private:
    void build(const QString &cardTypeText);
    void reloadModes(int select);
    void loadSelected();
    void showTotals();
    void refreshStates();
    bool run(const std::function<void()> &work);

    FundModeSetting m_data;
    bool m_readOnly;
    bool m_showing = false;
    MemTableModel *m_model = nullptr;
    QComboBox *m_mode = nullptr;
    QPushButton *m_delete = nullptr;
    QLineEdit *m_newName = nullptr;
    QPushButton *m_new = nullptr;
    QDoubleSpinBox *m_totalFund = nullptr;
    QDoubleSpinBox *m_present = nullptr;
    QDoubleSpinBox *m_account = nullptr;
    QTableView *m_grid = nullptr;
    QLabel *m_sum = nullptr;
    QLabel *m_modeCount = nullptr;
    QLabel *m_itemCount = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_undo = nullptr;
    QPushButton *m_quit = nullptr;
    int m_shownMode = -1;
};

} // namespace quellix
