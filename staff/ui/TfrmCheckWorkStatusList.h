#pragma once

#include "CheckWorkListForm.h"
#include "staff/CheckWorkStore.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QSpinBox;

namespace quellix {

// The evaluations of the check-work method: each a reward or a penalty of
// a fixed amount.
class TfrmCheckWorkStatusList : public CheckWorkListForm
{
    Q_OBJECT
public:
    TfrmCheckWorkStatusList(CheckWorkStore &store, QWidget *parent = nullptr);
    void Reload() override;

protected:
    void runEditor(int mode, int id) override;
    QString deleteQuestion() override;
    void deleteRow(int id) override;

private:
    CheckWorkStore &m_store;
};

// One evaluation: mode 1 new, mode 2 edit.
class TfrmCheckWorkStatusEdit : public QDialog
{
    Q_OBJECT
public:
    TfrmCheckWorkStatusEdit(CheckWorkStore &store, int mode, int id, const QString &caption, QWidget *parent = nullptr);

    void BtnOKClick();
    void BtnApplyClick();
    QLineEdit *NameEdit() const { return m_name; }
    QComboBox *InOutBox() const { return m_inOut; }
    QComboBox *PropertyBox() const { return m_property; }
    QSpinBox *MoneyEdit() const { return m_money; }

private:
    bool save();
    void showStatus();

    CheckWorkStore &m_store;
    int m_mode;
    CheckWorkStore::Status m_status;
    QSpinBox *m_showNo = nullptr;
    QLineEdit *m_name = nullptr;
    QComboBox *m_inOut = nullptr;
    QComboBox *m_property = nullptr;
    QSpinBox *m_money = nullptr;
};

} // namespace quellix
