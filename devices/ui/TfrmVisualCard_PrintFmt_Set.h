#pragma once

#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quellix {

class TDM_VisualCard;

// The lines printed on a visual card's face for one print category, in print
// order, with the commands that add, change, delete, move and restore them.
// Every command reaches the table at once.
class TfrmVisualCard_PrintFmt_Set : public QDialog
{
    Q_OBJECT

public:
    TfrmVisualCard_PrintFmt_Set(TDM_VisualCard &visual, int category, QWidget *parent = nullptr);

    static void Execute(TDM_VisualCard &visual, int category, QWidget *parent = nullptr);

    // Reopens the category's lines, staying on the current line when it
    // still exists.
    void LoadRows();
    qint64 CurrentID() const;

    void Add();
    void Modify();
    void Delete();
    void RestoreDefaults();
    void Move(int delta);

    QTableWidget *Grid = nullptr;
    QCheckBox *C_PrintRowIfFieldNotValue = nullptr;
    QAction *ActAdd = nullptr;
    QAction *ActModify = nullptr;
    QAction *ActDelete = nullptr;
    QAction *ActRestore = nullptr;
    QAction *ActUp = nullptr;
    QAction *ActDown = nullptr;
    QAction *ActExit = nullptr;

private:
    void selectID(qint64 id);

    TDM_VisualCard &m_visual;
    int m_category;
};

// One line of a print format. Execute answers the line's id after "确定",
// 0 after "取消" or the close box.
class TfrmVisualCard_PrintFmt_Set_Edit : public QDialog
{
    Q_OBJECT

public:
    TfrmVisualCard_PrintFmt_Set_Edit(TDM_VisualCard &visual, qint64 id, int category, QWidget *parent = nullptr);

    static qint64 Execute(TDM_VisualCard &visual, qint64 id, int category, QWidget *parent = nullptr);

    void OpenRow();
    void FillFieldNames();
    void Save();

    qint64 Answer() const { return m_answer; }

    QComboBox *C_FieldName = nullptr;
    QLineEdit *C_DisplayLabel = nullptr;
    QLineEdit *C_Value = nullptr;
    QPushButton *B_OK = nullptr;
    QPushButton *B_Cancel = nullptr;

private:
    TDM_VisualCard &m_visual;
    qint64 m_id;
    int m_category;
    qint64 m_answer = 0;
    int m_rowCategory = 0;
    int m_rowIndex = 0;
};

} // namespace quellix
