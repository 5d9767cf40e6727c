#pragma once

#include <QDateTime>
#include <QDialog>

#include <functional>

class QDateTimeEdit;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QWidget;

namespace quellix {

class TDataClearing;

// The "数据截断" dialog: the cashier picks a cut-off time (a year ago by
// default), the database is backed up to the path shown, then the cashier
// and stock bills up to the cut-off are deleted in one transaction, with the
// progress of both parts shown as it goes. While the sale or stock part is
// not there the clearing is refused before anything, backup included, is done.
class TfrmClearData : public QDialog
{
    Q_OBJECT

public:
    struct Services
    {
        TDataClearing *clearing = nullptr;       // the clearing over the main connection
        QDateTime now;                           // the business time
        QString databaseFile;                    // what is backed up
        QString backupFolder;                    // the proposal's folder
        bool zipped = true;                      // BackupPackageZip
        std::function<void(const QString &, int)> log;
        bool readOnly = false;                   // right 2: look, never clear
    };

    explicit TfrmClearData(Services services, QWidget *parent = nullptr);

    // Creates the dialog, shows it modally and frees it.
    static void ShowClearData(const Services &services, QWidget *parent = nullptr);

    // Save dialogs go through this; tests replace it.
    static std::function<QString(QWidget *parent, const QString &title, const QString &path, const QString &filter,
                                 const QString &suffix)>
        ChooseSaveFile;

    QDateTimeEdit *C_BeginCutTime;
    QLineEdit *C_Path;
    QPushButton *btnPath;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QWidget *pnlBottom;
    QGroupBox *grpProgress;
    QProgressBar *PB_Sale;
    QProgressBar *PB_Material;
    QStatusBar *StatusBar1;

    void btnPathClick();
    void btnOKClick();
    bool BackupBeforeCut();
    void ShowStatus(const QString &text);

private:
    void setWorking(bool working);

    Services m_services;
};

} // namespace quellix
