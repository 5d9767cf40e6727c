#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace quellix {

class ExtraRecordCateStore;
class PickList;

// The properties of one field of a category: name, label, type, list column
// and, by type, its pick-list items or its picture size. It edits the
// manager's current field row, which is being inserted or edited.
class Tfm_ExtraRecordCateFieldInput : public QDialog
{
    Q_OBJECT
public:
    Tfm_ExtraRecordCateFieldInput(ExtraRecordCateStore &store, const PickList &types, QWidget *parent = nullptr);

    // Shows the dialog modally; true when the row was posted.
    bool Init();
    // The type of the row changed elsewhere: the controls follow.
    void FieldTypeChanged();

    void AddItem();
    void DeleteItem();
    void SaveClick();

protected:
    void reject() override;

private:
    void FillTypes(const PickList &types);
    void UpdateControls();
    void StoreItems();
    void readRow();
    void sourceChosen();
    int dataType() const;

    ExtraRecordCateStore &m_store;
    bool m_isNew = false;
    bool m_quiet = false;
    bool m_posted = false;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_label = nullptr;
    QComboBox *m_type = nullptr;
    QSpinBox *m_listWidth = nullptr;
    QLineEdit *m_unit = nullptr;
    QCheckBox *m_listShow = nullptr;
    QStackedWidget *m_pages = nullptr;
    QButtonGroup *m_sources = nullptr;
    QWidget *m_sourceBox = nullptr;
    QListWidget *m_items = nullptr;
    QLineEdit *m_newItem = nullptr;
    QPushButton *m_addItem = nullptr;
    QPushButton *m_deleteItem = nullptr;
    QSpinBox *m_imageWidth = nullptr;
    QSpinBox *m_imageHeight = nullptr;
};

} // namespace quellix
