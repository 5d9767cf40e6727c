#pragma once

#include "commission/KeyCorrelateCallbacks.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStatusBar;

namespace quellix {

// "建立键值对应": groups the owner's items (item categories under turnover
// statistics categories, for instance). It keeps no storage: every command
// goes to the owner's callbacks at once, and the dialog tells whether
// anything was changed.
class Tfm_SetKeyCorrelate : public QDialog
{
    Q_OBJECT
public:
    Tfm_SetKeyCorrelate(const QString &caption, const PickList &groups, const PickList &items,
                        KeyCorrelateCallbacks callbacks, QWidget *parent = nullptr);
    ~Tfm_SetKeyCorrelate() override;

    // True when a command changed anything.
    static bool Execute(const QString &caption, const PickList &groups, const PickList &items,
                        const KeyCorrelateCallbacks &callbacks, QWidget *parent = nullptr);
    bool Changed() const { return m_changed; }

    void Btn_AppendCategoryClick();
    void Btn_DeleteCategoryClick();
    void Btn_AppendCorrItemClick();
    void Btn_DeleteCorrItemClick();
    void Btn_ClearCorrItemClick();
    void ComboBox_CategoryChange();

    QLineEdit *edtName = nullptr;
    QPushButton *btnAppendCategory = nullptr;
    QComboBox *cmbCategory = nullptr;
    QListWidget *lstMembers = nullptr;
    QListWidget *lstUngrouped = nullptr;
    QPushButton *btnAppendItem = nullptr;
    QPushButton *btnDeleteItem = nullptr;
    QPushButton *btnDeleteCategory = nullptr;
    QPushButton *btnClear = nullptr;
    QStatusBar *stbCounts = nullptr;

private:
    void fillGroups(int selectId);
    void refresh();
    int currentGroup() const;
    // Moves the member in `row` back to the ungrouped list.
    void excludeMember(int row);

    PickList m_groups;
    KeyCorrelateCallbacks m_callbacks;
    bool m_changed = false;
};

} // namespace quellix
