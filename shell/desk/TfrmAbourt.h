#pragma once

#include <QDialog>

class QLineEdit;

namespace quellix {

class TDMSys;

// "关于": the program's version and the shop's number on the makers' server.
class TfrmAbourt : public QDialog
{
    Q_OBJECT

public:
    static void ShowAbout(TDMSys &sys, QWidget *parent = nullptr);

    TfrmAbourt(TDMSys &sys, QWidget *parent = nullptr);

    QLineEdit *edtVersion = nullptr;
    QLineEdit *edtShopID = nullptr;
};

} // namespace quellix
