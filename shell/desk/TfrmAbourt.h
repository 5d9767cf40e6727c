#pragma once

#include <QDialog>

class QLineEdit;

namespace quellix {

class TDMSys;

// "关于": the program's version, the shop's number on the makers' server and
// this machine's serial.
class TfrmAbourt : public QDialog
{
    Q_OBJECT

public:
    static void ShowAbout(TDMSys &sys, QWidget *parent = nullptr);

    TfrmAbourt(TDMSys &sys, QWidget *parent = nullptr);

    QLineEdit *edtVersion = nullptr;
    QLineEdit *edtShopID = nullptr;
    QLineEdit *edtSerial = nullptr;
};

} // namespace quellix
