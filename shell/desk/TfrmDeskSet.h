#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

namespace quellix {

class TDMSys;
class TDM_DeskFunctions;

// "工作台": the user picks the functions his work desk shows, from the
// functions he holds a right to.
class TfrmDeskSet : public QDialog
{
    Q_OBJECT

public:
    // 1 after "确定", 2 after "取消".
    static int ShowDeskSet(TDMSys &sys, TDM_DeskFunctions &functions, int page, QWidget *parent = nullptr);

    TfrmDeskSet(TDMSys &sys, TDM_DeskFunctions &functions, QWidget *parent = nullptr);

    void LoadDeskFunctions();
    void SaveDeskFunctions();
    // Moves the selected entries (or all) to the end of the other list.
    void MoveItems(QListWidget *from, QListWidget *to, bool all);
    QList<int> DeskFunctionIds() const;

    QListWidget *lstLoaded = nullptr;
    QListWidget *lstUnloaded = nullptr;
    QPushButton *btnToDesk = nullptr;
    QPushButton *btnOffDesk = nullptr;
    QPushButton *btnAllToDesk = nullptr;
    QPushButton *btnAllOffDesk = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnApply = nullptr;

private:
    TDMSys &m_sys;
    TDM_DeskFunctions &m_functions;
};

} // namespace quellix
