#pragma once

#include "TDM_UseCompany.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace quellix {

class TDMSys;

// "店铺信息": the shop's own name, address and contacts, which receipts,
// reports and the navigation page show.
class TfrmCompanyEdit : public QDialog
{
    Q_OBJECT

public:
    static void ShowCompanyEdit(TDMSys &sys, TDM_UseCompany &store, QWidget *parent = nullptr, bool readOnly = false);

    TfrmCompanyEdit(TDMSys &sys, TDM_UseCompany &store, bool readOnly, QWidget *parent = nullptr);

    void OpenShop();
    bool CheckInput();
    // Saves and closes; false (the form stays open) after a refusal.
    bool SaveShop();

    QLineEdit *edtName = nullptr, *edtAddress = nullptr, *edtLinkMan = nullptr, *edtLinkTel = nullptr,
              *edtFax = nullptr, *edtEMail = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TDMSys &m_sys;
    TDM_UseCompany &m_store;
    TDM_UseCompany::Shop m_shop;
};

} // namespace quellix
