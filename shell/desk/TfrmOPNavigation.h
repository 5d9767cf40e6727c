#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace quellix {

class TDMSys;
class TdmSystemWin;

// "软件操作向导": the first steps of a new shop, each a button that opens its
// function, and the steps of one sale at the cashier.
class TfrmOPNavigation : public QDialog
{
    Q_OBJECT

public:
    // Shows the wizard with the show-at-start box and hands its state back.
    static void ShowWizard(TDMSys &sys, TdmSystemWin &systemWin, bool &showAtStart, QWidget *parent = nullptr);

    TfrmOPNavigation(TDMSys &sys, TdmSystemWin &systemWin, QWidget *parent = nullptr);

    QCheckBox *chkShowAtStart = nullptr;
    QPushButton *btnHelp = nullptr;
    QPushButton *btnExit = nullptr;

private:
    TDMSys &m_sys;
};

} // namespace quellix
