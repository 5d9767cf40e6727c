#pragma once

#include "CommissionSheetServices.h"
#include "commission/EmployeeServerSync.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QTableWidget;

namespace quellix {

// "本地与服务端的员工数据比较": the local employees beside the server's copy,
// filtered by where each one exists; the same comparison names the
// server's employees without a local counterpart for deletion.
class Tfm_ClientSvrEmployeeCompare : public QDialog
{
    Q_OBJECT
public:
    enum Mode { ShowList = 1, DeleteServerOnly = 2 };

    explicit Tfm_ClientSvrEmployeeCompare(const CommissionSheetServices &services, QWidget *parent = nullptr);

    // Downloads the server's rows and compares; then shows the list (mode
    // 1) or deletes the server-only employees on the server (mode 2). A
    // failure raises its text; an ended wait ends quietly.
    static void Execute(const CommissionSheetServices &services, Mode mode, QWidget *parent = nullptr);

    // The download behind the wait; false when the user ended the wait.
    bool StartDownload();
    void ApplyFilter();
    // False when the user ended the wait.
    bool DeleteServerOnlyEmployees();

    QComboBox *FilterBox() const { return m_filter; }
    QTableWidget *Grid() const { return m_grid; }

private:
    CommissionSheetServices m_s;
    EmployeeServerSync m_sync;
    QComboBox *m_filter = nullptr;
    QTableWidget *m_grid = nullptr;
    QLabel *m_status = nullptr;
};

} // namespace quellix
