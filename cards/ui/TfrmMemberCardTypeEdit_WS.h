#pragma once

#include "cards/CardTypeEditing.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

namespace quellix {

class TDM_Member;

// The editor of money (1) and count (2) card types ("会员卡类型"): the
// current row of the member module's card-type table, or a new type, saved
// to the card-type service. "应用(&A)" on a new type saves it and starts the
// next one, so several can be entered in a row.
class TfrmMemberCardTypeEdit_WS : public QDialog
{
    Q_OBJECT
public:
    TfrmMemberCardTypeEdit_WS(TDM_Member &member, int ownShopId, int cardTypeId, int saleKind, bool readOnly,
                              QWidget *parent = nullptr);

    // Opens the editor modally for the type (0: a new one of the sale kind).
    static void ShowCardTypeEditor(TDM_Member &member, int ownShopId, int cardTypeId, int saleKind, bool readOnly = false,
                                   QWidget *parent = nullptr);

    QPushButton *OkButton() const { return m_ok; }
    QPushButton *ApplyButton() const { return m_apply; }
    QLineEdit *CodeEdit() const { return m_code; }
    QLineEdit *NameEdit() const { return m_name; }
    int CardTypeID() const { return m_cardTypeId; }

protected:
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void showRow();
    QVariantMap fieldValues() const;
    bool validateAndSave();
    void startNew();

    CardTypeEditing m_editing;
    int m_cardTypeId;
    int m_saleKind;
    bool m_readOnly;
    bool m_settingFlags = false;
    QWidget *m_fields = nullptr;
    QWidget *m_buttons = nullptr;
    QLabel *m_title = nullptr;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_name = nullptr;
    QDoubleSpinBox *m_discount = nullptr;
    QLineEdit *m_baseValue = nullptr;
    QLineEdit *m_lifeDays = nullptr;
    QLineEdit *m_gainRote = nullptr;
    QSpinBox *m_showNo = nullptr;
    QLineEdit *m_remark = nullptr;
    QLabel *m_pointsLabel = nullptr;
    QLabel *m_minimumLabel = nullptr;
    QLabel *m_countLabel = nullptr;
    QWidget *m_pointsRow = nullptr;
    QDoubleSpinBox *m_jfRate = nullptr;
    QWidget *m_minimumRow = nullptr;
    QLineEdit *m_minimum = nullptr;
    QGroupBox *m_charge = nullptr;
    QComboBox *m_cycle = nullptr;
    QLineEdit *m_chargePrice = nullptr;
    QComboBox *m_chargeMode = nullptr;
    QWidget *m_countRow = nullptr;
    QSpinBox *m_timeMoney = nullptr;
    QSpinBox *m_timeRate = nullptr;
    QCheckBox *m_toParent = nullptr;
    QCheckBox *m_fundAgain = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_apply = nullptr;
};

} // namespace quellix
