#pragma once

#include "core/common/IShopServerAccount.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QThread;

namespace quellix {

// "服务端账户": the shop's account on its chain's server, entered from the
// shop form by whoever may edit the shop: the server's address, the web
// account, the shop number and the keys the server's operator made. Nothing
// is kept before the server takes it; a password or key is never shown
// again (left empty, the one held stays).
class TfrmShopServerAccount : public QDialog
{
    Q_OBJECT

public:
    TfrmShopServerAccount(IShopServerAccount &account, QWidget *parent = nullptr);
    ~TfrmShopServerAccount() override;

    // The entry as typed.
    ShopServerEntry Entry() const;
    // Starts the check off the window's thread; the dialog keeps the entry
    // and closes when the server takes it, else says why and stays open.
    void CheckAndKeep();
    bool Checking() const { return m_worker != nullptr; }
    // Closes unless a check is in flight (Esc does not leave one behind).
    void reject() override;
    // At a new home's first start the program is made after the entry, so
    // the address serves at once and no restart is asked for.
    void SetFirstStart();

    QLineEdit *edtServerUrl = nullptr, *edtWebUserName = nullptr, *edtWebPassword = nullptr, *edtShopId = nullptr,
              *edtShopKey = nullptr, *edtSmsKey = nullptr;
    QLabel *lblStatus = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

signals:
    // The check's verdict, on the window's thread ('' when taken).
    void checked(const QString &fault);

private:
    void checkDone(const QString &fault);
    void setBusy(bool busy);

    IShopServerAccount &m_account;
    QThread *m_worker = nullptr;
    QString m_heldUrl;
    bool m_firstStart = false;
};

} // namespace quellix
