#pragma once

#include "items/BaseDataStore.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quellix {

// The dialog that edits one entry of a code-tree list: a new entry under its
// top row, with a proposed code, or an existing one. "应用(&A)" saves and,
// for a new entry, starts the next one in the same dialog.
class TfrmBaseDataEdit : public QDialog
{
    Q_OBJECT

public:
    // 0 nothing yet, 1 new entry open, 2 existing entry loaded, 3 saved.
    enum State { Empty = 0, NewOpen = 1, Loaded = 2, Saved = 3 };

    TfrmBaseDataEdit(BaseDataStore &store, const QString &kindCaption, QWidget *parent = nullptr);
    ~TfrmBaseDataEdit() override;

    // Shows an entry without storing it.
    void SetReadOnly(bool readOnly);
    void StartNew(int parentId, const QString &parentCode);
    // False (after "未找到对应的项目！") when the row does not exist.
    bool LoadExisting(int rowId, const QString &parentCode);
    // Checks and stores; false when refused (shown in a "提示" box).
    bool Save();
    void btnOKClick();
    void btnApplyClick();

    int State() const { return m_state; }
    int RowId() const { return m_row.id; }
    // True once anything was stored, also by "应用(&A)" before a new entry.
    bool SavedAny() const { return m_savedAny; }
    void UpdateShortCode();

    QLabel *lblTitle = nullptr;
    QLineEdit *edtParentCode = nullptr;
    QLineEdit *edtCode = nullptr;
    QLineEdit *edtName = nullptr;
    QLineEdit *edtShortCode = nullptr;
    QLineEdit *edtShowNo = nullptr;
    QCheckBox *chkStopped = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnApply = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool refuse(const QString &text, QWidget *focus);

    BaseDataStore &m_store;
    QString m_kind;
    QString m_parentCode;
    BaseDataStore::Entry m_row;
    int m_state = Empty;
    bool m_savedAny = false;
};

} // namespace quellix
