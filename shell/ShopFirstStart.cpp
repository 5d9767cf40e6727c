#include "ShopFirstStart.h"

#include "ShellServices.h"
#include "TDM_Model_SysUser.h"
#include "TfrmInputPSW.h"
#include "TfrmSetPassword.h"
#include "core/gui/MessageService.h"
#include "core/sys/TDMSys.h"
#include "desk/TfrmShopServerAccount.h"

namespace quellix {

namespace {

// The shop's account is entered by whoever may edit the shop; on a new
// home that is the administrator the database was made with.
TDM_Model_SysUser::UserEntry administrator(TDM_Model_SysUser &users)
{
    QList<TDM_Model_SysUser::UserEntry> holders;
    users.GetUsersWithPurview(holders, QStringLiteral("单位信息"));
    for (const TDM_Model_SysUser::UserEntry &u : holders)
        if (u.id == 11)
            return u;
    return holders.first();
}

} // namespace

QString ShopFirstStart::LeftText()
{
    return QStringLiteral("本店还没有服务端账户（店铺编号），无法登录，程序将关闭。下次启动程序时可以继续设置。");
}

bool ShopFirstStart::Run(TDMSys &sys, const ShellServices &services, IShopServerAccount &account, QWidget *parent)
{
    TDM_Model_SysUser &users = services.sysUser;
    const TDM_Model_SysUser::UserEntry admin = administrator(users);
    bool passed = false;
    if (users.StoredPassword(admin.id).isEmpty()) {
        passed = TfrmSetPassword::Execute(
            parent, users, admin.id, admin.name,
            QStringLiteral("本店第一次启动。请先为“%1”设置登录密码（以后登录时使用），"
                           "然后输入连锁服务端管理员给出的本店账户。")
                .arg(admin.name));
    } else {
        // A home that has its users but lost its number: one who may edit
        // the shop confirms with his password.
        passed = TfrmInputPSW::Execute(
            services, 1, 0,
            [&sys](int id, const QString &password) { return sys.CheckUserPassword(QString::number(id), password); },
            admin.id, QString(), QStringLiteral("单位信息"), parent);
    }
    if (passed) {
        TfrmShopServerAccount dialog(account, parent);
        dialog.SetFirstStart();
        if (dialog.exec() == QDialog::Accepted)
            return true;
    }
    MessageService::information(LeftText(), QStringLiteral("提示"), parent);
    return false;
}

} // namespace quellix
