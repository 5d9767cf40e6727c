/*
 * Declares a list of work shifts and the editor for one of them, both working on a store they do
 * not own. The list supplies the loading, editing and deleting steps its base form asks for, and
 * the editor supplies saving and clearing.
 */
#pragma once

#include "CheckWorkListForm.h"
#include "staff/CheckWorkStore.h"

class QLineEdit;
class QSpinBox;

namespace quellix {

// The shifts of the check-work method, by display order.
class TfrmCheckWorkClassList : public CheckWorkListForm
{
    Q_OBJECT
public:
    TfrmCheckWorkClassList(CheckWorkStore &store, QWidget *parent = nullptr);
    void Reload() override;

protected:
    void runEditor(int mode, int id) override;
    QString deleteQuestion() override;
    void deleteRow(int id) override;

private:
    CheckWorkStore &m_store;
};

// One shift: mode 1 new, mode 2 edit.
class TfrmCheckWorkClassEdit : public CheckWorkEditor
{
    Q_OBJECT
public:
    TfrmCheckWorkClassEdit(CheckWorkStore &store, int mode, int id, const QString &caption, QWidget *parent = nullptr);

    QLineEdit *BeginEdit() const { return m_begin; }
    QLineEdit *EndEdit() const { return m_end; }

private:
    bool save() override;
    void clear() override;
    void showShift();

    CheckWorkStore &m_store;
    // The shift as last loaded, saved or cleared, not what is being typed.
    CheckWorkStore::Shift m_shift;
    QLineEdit *m_begin = nullptr;
    QLineEdit *m_end = nullptr;
};

} // namespace quellix
