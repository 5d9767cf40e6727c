#pragma once

#include "CheckWorkListForm.h"
#include "staff/CheckWorkStore.h"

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
class TfrmCheckWorkStatusEdit : public CheckWorkEditor
{
    Q_OBJECT
public:
    TfrmCheckWorkStatusEdit(CheckWorkStore &store, int mode, int id, const QString &caption, QWidget *parent = nullptr);

    QComboBox *InOutBox() const { return m_inOut; }
    QComboBox *PropertyBox() const { return m_property; }
    QSpinBox *MoneyEdit() const { return m_money; }

private:
    bool save() override;
    void clear() override;
    void showStatus();

    CheckWorkStore &m_store;
    CheckWorkStore::Status m_status;
    QComboBox *m_inOut = nullptr;
    QComboBox *m_property = nullptr;
    QSpinBox *m_money = nullptr;
};

} // namespace quellix
