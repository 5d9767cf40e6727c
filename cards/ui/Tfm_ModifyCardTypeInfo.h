#pragma once

#include "cards/PackageCardType.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableView;

namespace quellix {

class MemTableModel;
struct CardTypeServices;

// The package card-type editor: the type's base data, its time items with
// their count ratios and opening times, the opening deposit of its default
// mode and the service charge. The style is fixed when it opens: the new
// style adds the independent present account and the opening points; the old
// style offers the type's further deposit modes instead.
class Tfm_ModifyCardTypeInfo : public QDialog
{
    Q_OBJECT
public:
    Tfm_ModifyCardTypeInfo(const CardTypeServices &services, int cardTypeId, bool newStyle, bool readOnly,
                           QWidget *parent = nullptr);

    // Opens the editor of the style EnableACNewStyle names for the type (0:
    // new); answers the type's id when left with "保存退出", else 0.
    static int ShowPackageCardTypeEditor(const CardTypeServices &services, int cardTypeId, bool readOnly = false,
                                         QWidget *parent = nullptr);

    PackageCardType &Data() { return m_data; }
    QPushButton *SaveButton() const { return m_submit; }
    QPushButton *SaveExitButton() const { return m_saveExit; }
    QPushButton *FundModeButton() const { return m_fundModes; }
    QLineEdit *CodeEdit() const { return m_code; }
    QLineEdit *NameEdit() const { return m_name; }
    QListWidget *CandidateList() const { return m_candidates; }
    bool Saved() const { return m_saved; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    void load(int cardTypeId);
    void showBase();
    void writeBase(const QString &field, const QVariant &value);
    void refreshComputed();
    void refreshCandidates();
    void refreshStates();
    bool save();

    const CardTypeServices &m_s;
    PackageCardType m_data;
    bool m_readOnly;
    bool m_showing = false;
    bool m_saved = false;
    bool m_leaving = false;
    MemTableModel *m_itemsModel = nullptr;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_name = nullptr;
    QDoubleSpinBox *m_discount = nullptr;
    QSpinBox *m_showNo = nullptr;
    QLineEdit *m_remark = nullptr;
    QDoubleSpinBox *m_jfRate = nullptr;
    QDoubleSpinBox *m_minimum = nullptr;
    QDoubleSpinBox *m_gainRote = nullptr;
    QCheckBox *m_toParent = nullptr;
    QCheckBox *m_fundAgain = nullptr;
    QCheckBox *m_withdrawal = nullptr;
    QCheckBox *m_stopped = nullptr;
    QComboBox *m_category = nullptr;
    QTableView *m_items = nullptr;
    QListWidget *m_candidates = nullptr;
    QLabel *m_itemCount = nullptr;
    QLabel *m_candidateCount = nullptr;
    QLabel *m_itemSum = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_remove = nullptr;
    QPushButton *m_postItem = nullptr;
    QPushButton *m_cancelItem = nullptr;
    QSpinBox *m_lifeDays = nullptr;
    QDoubleSpinBox *m_paid = nullptr;
    QDoubleSpinBox *m_present = nullptr;
    QCheckBox *m_alonePresent = nullptr;
    QDoubleSpinBox *m_presentCent = nullptr;
    QLabel *m_presentAccount = nullptr;
    QLabel *m_moneyAccount = nullptr;
    QButtonGroup *m_cycle = nullptr;
    QDoubleSpinBox *m_chargePrice = nullptr;
    QComboBox *m_chargeMode = nullptr;
    QPushButton *m_submit = nullptr;
    QPushButton *m_saveExit = nullptr;
    QPushButton *m_leave = nullptr;
    QPushButton *m_fundModes = nullptr;
};

} // namespace quellix
