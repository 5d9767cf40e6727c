#pragma once

#include "TDM_UseCompany.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

namespace quellix {

class TDMSys;
class IShopServerAccount;

// "店铺信息": the shop's own name, address and contacts, which receipts,
// reports and the navigation page show; its account on the chain server is
// entered in a dialog this form opens.
class TfrmCompanyEdit : public QDialog
{
    Q_OBJECT

public:
    // `account`: the shop's server account, entered from this form
    // ("服务端账户...") when the program has one to offer.
    // `accountKept`: told, over this form, once an account was kept (the
    // main window downloads the shop's details then).
    using AccountKept = std::function<void(QWidget *parent)>;
    static void ShowCompanyEdit(TDMSys &sys, TDM_UseCompany &store, QWidget *parent = nullptr, bool readOnly = false,
                                IShopServerAccount *account = nullptr, AccountKept accountKept = {});

    TfrmCompanyEdit(TDMSys &sys, TDM_UseCompany &store, bool readOnly, QWidget *parent = nullptr,
                    IShopServerAccount *account = nullptr, AccountKept accountKept = {});

    void OpenShop();
    bool CheckInput();
    // Saves and closes; false (the form stays open) after a refusal.
    bool SaveShop();

    QLineEdit *edtName = nullptr, *edtAddress = nullptr, *edtLinkMan = nullptr, *edtLinkTel = nullptr,
              *edtFax = nullptr, *edtEMail = nullptr;
    QPushButton *btnServerAccount = nullptr;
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
