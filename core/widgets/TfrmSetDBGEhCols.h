#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QListWidget;
class QPushButton;
class QTableView;

namespace quellix {

// "添加/删除列": the user chooses which columns of a grid are shown. Columns
// titled "ID" are never offered; the last shown column cannot be removed.
class TfrmSetDBGEhCols : public QDialog
{
    Q_OBJECT

public:
    enum Result { ResultOK = 1, ResultCancel = 2, ResultSave = 6 };

    explicit TfrmSetDBGEhCols(QWidget *parent = nullptr);

    // The grid and the caller's default flag per column (all shown when empty).
    void SetGrid(QTableView *grid, const QList<bool> &defaults = {});
    void SetSaveBoxVisible(bool visible);
    // Runs the dialog: 1 after "确定", 6 when the save box is shown and
    // ticked, 2 after "取消".
    int Execute();

    void AddSelected();
    void RemoveSelected();
    void RestoreDefaults();
    void Confirm();

    QListWidget *lstAvailable = nullptr;
    QListWidget *lstShown = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnRemove = nullptr;
    QPushButton *btnDefault = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QCheckBox *chkSave = nullptr;

private:
    void fillLists(const QList<bool> &flags);
    QString titleOf(int column) const;
    void setFlagsOfTitle(const QString &title, bool on);

    QTableView *m_grid = nullptr;
    QList<bool> m_defaults;
    QList<bool> m_flags;
    int m_result = ResultCancel;
};

} // namespace quellix
