/*
 * Opens the settings and initialisation functions by number through systemWin as a logged-in user,
 * and checks which form appears and that a read-only right disables its OK button.
 */
#include "ShellFixture.h"

#include <QPushButton>

namespace quellix::test {

namespace {

class SettingsDispatch : public ShellHome
{
protected:
    void SetUp() override
    {
        // The base goes first: addUser and logInAs need the database and sys it makes.
        ShellHome::SetUp();
        m_user = addUser(QStringLiteral("店长乙"), QStringLiteral("pw"));
        logInAs(m_user);
    }
    // Opens the function and closes the form it shows; answers its title.
    QString titleOf(int functionId)
    {
        setRight(functionId, m_user, 1, 1, 0);
        QString title;
        // Armed before RunFunction, since the modal form holds control there until this callback
        // closes it.
        onNextModal([&title](QWidget *w) {
            title = w->windowTitle();
            w->close();
        });
        QString message;
        EXPECT_TRUE(systemWin->RunFunction(functionId, message));
        EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        return title;
    }
    int m_user = 0;
};

TEST_F(SettingsDispatch, SettingsAndInitialisationOpenTheirForms)
{
    EXPECT_EQ(titleOf(705), QStringLiteral("系统运行参数"));
    EXPECT_EQ(titleOf(708), QStringLiteral("系统初始化"));
}

TEST_F(SettingsDispatch, ReadOnlyRightOpensTheSettingsWithoutSaving)
{
    setRight(705, m_user, 1, 0, 0);
    // Starts true, so a form without this button fails the test.
    bool okEnabled = true;
    onNextModal([&okEnabled](QWidget *w) {
        for (QPushButton *b : w->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("确定(&O)"))
                okEnabled = b->isEnabled();
        w->close();
    });
    QString message;
    systemWin->RunFunction(705, message);
    EXPECT_FALSE(okEnabled);
}

} // namespace

} // namespace quellix::test
