// A new home's first start: the administrator sets his password, then enters
// the shop's account on its chain's server; leaving either ends the start
// with the program's words and nothing kept.
#include "ShellFixture.h"

#include "core/common/IShopServerAccount.h"
#include "shell/ShopFirstStart.h"
#include "shell/TfrmSetPassword.h"
#include "shell/desk/TfrmShopServerAccount.h"
#include "tests/testmain/FormDriving.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace quellix::test {

namespace {

// The server's side of the entry: every entry is taken; what is kept is noted.
class TakingAccount : public IShopServerAccount
{
public:
    ShopServerEntry Held() override { return {}; }
    bool HoldsPassword() override { return false; }
    bool HoldsShopKey() override { return false; }
    bool HoldsSmsKey() override { return false; }
    // An empty answer means no objection, so the entry goes on to Keep.
    QString Check(const ShopServerEntry &) override { return QString(); }
    void Keep(const ShopServerEntry &entry) override { kept.append(entry); }
    // The test's only evidence of what was stored; it stays empty when the start is left early.
    QList<ShopServerEntry> kept;
};

} // namespace

// Both handlers are set before Run, which returns only after its dialogs have closed.
TEST_F(ShellHome, TheFirstStartSetsTheAdministratorsPasswordThenTakesTheShopsAccount)
{
    // The first step is about a missing password, so the home must start without one.
    ASSERT_TRUE(sysUser->StoredPassword(11).isEmpty());
    TakingAccount account;
    QString note;
    onNextModal<TfrmSetPassword>([](TfrmSetPassword *d) {
        d->EdtNewPsw->setText(QStringLiteral("Admin-1"));
        d->EdtConfirmPsw->setText(QStringLiteral("Admin-1"));
        d->btnOK->click();
    });
    onNextModal<TfrmShopServerAccount>([&](TfrmShopServerAccount *d) {
        // Copied now, before the attempt to save can change the label.
        note = d->lblStatus->text();
        d->edtServerUrl->setText(QStringLiteral("http://127.0.0.1:8731"));
        d->edtWebUserName->setText(QStringLiteral("salon2"));
        d->edtWebPassword->setText(QStringLiteral("Salon2-pw"));
        // Full-width digits, as a Chinese input method types them; the kept number must be 20.
        // insert is used because, unlike setText, it goes through the field's validator.
        d->edtShopId->insert(QStringLiteral("２０"));
        d->btnOK->click();
        // The dialog may still be open when click returns, so the handler waits up to ten seconds
        // for it to close.
        ASSERT_TRUE(QTest::qWaitFor([d] { return !d->isVisible(); }, 10000));
    });
    EXPECT_TRUE(ShopFirstStart::Run(*sys, *shell, account));
    EXPECT_TRUE(sys->CheckUserPassword(QStringLiteral("11"), QStringLiteral("Admin-1")));
    EXPECT_EQ(note, QStringLiteral("本店第一次启动：请输入连锁服务端管理员给出的服务端地址、网络账户、密码、店铺编号和密钥。"));
    ASSERT_EQ(account.kept.size(), 1);
    EXPECT_EQ(account.kept.first().shopId, 20);
    // The address serves at once: no restart is asked for.
    EXPECT_TRUE(shown().isEmpty()) << shown().join('|').toStdString();
}

// The first pass cancels at the password and so sets none, which is why the second pass meets that
// dialog again before it cancels at the account.
TEST_F(ShellHome, AFirstStartLeftAtEitherStepSaysSoAndKeepsNoAccount)
{
    // Counts across both passes, since shown() keeps the earlier messages: 1 after the first, 2
    // after the second.
    int left = 0;
    for (const bool atPassword : {true, false}) {
        SCOPED_TRACE(atPassword ? "left at the password" : "left at the account");
        TakingAccount account;
        onNextModal<TfrmSetPassword>([atPassword](TfrmSetPassword *d) {
            if (atPassword) {
                d->btnCancel->click();
                return;
            }
            d->EdtNewPsw->setText(QStringLiteral("Admin-1"));
            d->EdtConfirmPsw->setText(QStringLiteral("Admin-1"));
            d->btnOK->click();
        });
        // Set only when the account dialog will come; in the first pass nothing would use it up.
        if (!atPassword)
            onNextModal<TfrmShopServerAccount>([](TfrmShopServerAccount *d) { d->btnCancel->click(); });
        EXPECT_FALSE(ShopFirstStart::Run(*sys, *shell, account));
        EXPECT_TRUE(account.kept.isEmpty());
        EXPECT_EQ(shown().count(ShopFirstStart::LeftText()), ++left) << shown().join('|').toStdString();
    }
}

} // namespace quellix::test
