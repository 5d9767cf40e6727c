#pragma once

#include "TInitDataBase.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace quellix {

class TDMSys;
class Tdm_Common;

// "系统初始化": the wizard that empties chosen areas of the database after
// offering a backup. Step 1 chooses the areas and asks for the backup, step
// 2 runs the statements, step 3 is the end.
class TfrmInitDataBase : public QDialog
{
public:
    TfrmInitDataBase(TDMSys &sys, Tdm_Common &common, QWidget *parent = nullptr);

    // Creates the wizard, shows it modally and frees it; read-only (right 2)
    // it deletes nothing.
    static void ShowInitDataBase(TDMSys &sys, Tdm_Common &common, bool readOnly = false, QWidget *parent = nullptr);

    int Step() const { return m_step; }
    // The area boxes in the panel's order, then the server option.
    const QList<QCheckBox *> &AreaBoxes() const { return m_areaBoxes; }
    QCheckBox *CheckBox_ClearDataFromSvr = nullptr;
    QPushButton *btn_Next = nullptr;
    QPushButton *btn_Close = nullptr;
    QPushButton *btn_SelAll = nullptr;
    QGroupBox *panel = nullptr;
    QProgressBar *progress = nullptr;
    QLabel *title = nullptr;
    QLabel *result = nullptr;

    void btn_NextClick();
    void btn_SelAllClick();

private:
    void backupStep();
    void runStep();

    TDMSys &m_sys;
    Tdm_Common &m_common;
    TInitDataBase m_init;
    QList<QCheckBox *> m_areaBoxes;
    QList<int> m_areaNumbers;
    QGroupBox *m_progressBox = nullptr;
    int m_step = 1;
};

} // namespace quellix
