#pragma once

#include "CloudBackupServices.h"
#include "core/data/MemTable.h"

#include <QDialog>
#include <QTimer>

#include <optional>

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace quellix {

// The list of backups kept in the cloud, and the fetch of one of them.
class Tfm_DownloadBackupFromCloud : public QDialog
{
    Q_OBJECT

public:
    explicit Tfm_DownloadBackupFromCloud(CloudBackupServices services, QWidget *parent = nullptr);

    static void ShowDownloadBackup(const CloudBackupServices &services, QWidget *parent = nullptr);

    // Fetches the list (the timer does it once after opening).
    void GetData();
    void DownloadClicked();
    // The save dialog (title, folder, proposed name, filter): nothing when
    // cancelled. Tests replace it.
    std::function<std::optional<QString>(QWidget *, const QString &, const QString &, const QString &, const QString &)> ChooseTarget;

    MemTable dmd_FileInfoSet;
    QTableView *DBGridEh_FileInfoSet;
    QLabel *Label_LastUploadTime;
    QPushButton *Btn_DownloadFile;
    QTimer Timer_GetData;

private:
    CloudBackupServices m_services;
    void fillGrid();

    QStandardItemModel *m_model;
};

} // namespace quellix
