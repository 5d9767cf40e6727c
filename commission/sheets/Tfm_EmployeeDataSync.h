#pragma once

#include "CommissionSheetServices.h"

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace quellix {

// "客户端与服务端员工数据同步": uploads every employee, deletes the shop's
// employees on the server, downloads them back, and compares both sides.
class Tfm_EmployeeDataSync : public QDialog
{
    Q_OBJECT
public:
    explicit Tfm_EmployeeDataSync(const CommissionSheetServices &services, QWidget *parent = nullptr);

    static void Execute(const CommissionSheetServices &services, QWidget *parent = nullptr);

    void UploadAll();
    void DeleteAllNonRefEmployees();
    void DeleteServerOnly();
    void DownloadEmployees();
    void Compare();

    QCheckBox *SkipStopped = nullptr;
    QCheckBox *Asynchronous = nullptr;
    QCheckBox *OnlyNew = nullptr;
    QPushButton *UploadButton = nullptr;

private:
    CommissionSheetServices m_s;
};

} // namespace quellix
