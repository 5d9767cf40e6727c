// Every refusal the chain server answers reaches the cashier in the
// program's words: each cause code ("Err_...") the server's sources can
// answer has words of its own here, and a code the server answers to a log-in
// or to any call is shown in them, never as the code.
#include "CallFixture.h"
#include "RaisedText.h"
#include "remote/RemoteSvrText.h"
#include "remote/TRemoteSvrException.h"
#include "remote/TServerRefusalException.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace quellix;
using quellix::test::raisedText;

namespace {

// The cause codes written in the chain server's sources.
QSet<QString> serverCauseCodes()
{
    QSet<QString> codes;
    static const QRegularExpression code(QStringLiteral("\"(Err_[A-Za-z_]+)\""));
    QDirIterator files(QStringLiteral(QUELLIX_SOURCE_ROOT "/server"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile f(files.next());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = code.globalMatch(text); m.hasNext();)
            codes << m.next().captured(1);
    }
    return codes;
}

// The program's own words carry no code or English of the server's.
bool programWords(const QString &text)
{
    static const QRegularExpression latin(QStringLiteral("[A-Za-z_]{3,}"));
    return !text.isEmpty() && !latin.match(text).hasMatch();
}

} // namespace

TEST(RefusalWords, EveryCauseCodeTheServerAnswersHasTheProgramsWords)
{
    const QSet<QString> codes = serverCauseCodes();
    // The log-in's codes are written in the server's sources: the walk found them.
    EXPECT_TRUE(codes.contains(QStringLiteral("Err_No_Token")));
    EXPECT_TRUE(codes.contains(QStringLiteral("Err_Invalid_Password")));
    const QStringList known = remotesvr::RefusalCodes();
    for (const QString &code : codes) {
        EXPECT_TRUE(known.contains(code)) << code.toStdString() << " has no words of its own";
        for (const QString &shown : {remotesvr::RefusalText(code), remotesvr::LoginRefusalText(code)})
            EXPECT_TRUE(programWords(shown)) << code.toStdString() << ": " << shown.toStdString();
    }
    for (const QString &code : known)
        EXPECT_TRUE(programWords(remotesvr::RefusalText(code))) << code.toStdString();
    // A code no server of ours answers yet is still never shown as it is;
    // the server's own words are.
    EXPECT_TRUE(programWords(remotesvr::RefusalText(QStringLiteral("Err_Something_New"))));
    EXPECT_EQ(remotesvr::RefusalText(QStringLiteral("卡内余额不足")), QStringLiteral("卡内余额不足"));
}

TEST(RefusalWords, ACodeAnsweredToALogInOrToACallReachesTheCashierInTheProgramsWords)
{
    test::CallModule m;
    m.main->script(QStringLiteral("Login3"), ScriptedAnswer::result(QStringLiteral("<Result Succeed=\"False\" Cause=\"Err_No_Token\"/>")));
    EXPECT_EQ(raisedText<TRemoteSvrException>([&] { m.svr->Login(Tdm_RemoteSvr::MainServer); }),
              remotesvr::RefusalText(QStringLiteral("Err_No_Token")));
    m.main->store().setValue(QStringLiteral("CommonRemoteCall.card_getaccountdetails"),
                             QStringLiteral("<Result Succeed=\"False\" Cause=\"Err_No_Token\"/>"));
    const QString shown = raisedText<TServerRefusalException>(
        [&] { m.svr->CommonRemoteCallSync(QStringLiteral("card_getaccountdetails"), QStringLiteral("AccountID=-11"), true); });
    EXPECT_TRUE(programWords(shown)) << shown.toStdString();
}
