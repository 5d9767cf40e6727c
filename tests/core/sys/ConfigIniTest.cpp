/*
 * Pins how the ini file is read and written, how the machine settings answer on top of it, and
 * where passwords end up. The ini tests put exact bytes into configFile(), go through read(),
 * write() or value(), and then compare the bytes on disk or look the key up again. The settings
 * tests go through the accessors of sys() and check the answer together with the text left in the
 * file, because reading a setting may also rewrite it. The tests of the secrets file need no home
 * and work in a temporary folder of their own.
 */
#include "SysFixture.h"

#include "core/sys/IniFile.h"
#include "core/sys/Secrets.h"
#include "core/tools/Tvx_StrTools.h"

#include <QRandomGenerator>

#include <thread>
#include <vector>

using namespace quellix;
using namespace quellix::test;

namespace {

// Adds nothing to SysHome. The derived name gives these cases a suite of their own, while
// configFile(), setConfig() and m_dir come from the base.
class IniFileTest : public SysHome
{
};

} // namespace

// A read has a side effect here: the missing key is created empty while the caller gets the
// default. The default therefore works once. The first read answers "dflt", the file then holds
// "ClientExtra=", and the second read answers the empty text.
TEST_F(IniFileTest, AbsentKeyIsWrittenBackEmptyAndDefaultReturned)
{
    IniFile ini(configFile());
    EXPECT_EQ(ini.read(QStringLiteral("Online"), QStringLiteral("ClientExtra"), QStringLiteral("dflt")), QStringLiteral("dflt"));
    // value() answers an optional, which tells a key that is present but empty from one that is
    // absent. The assert stops the test before the next line would dereference an empty optional.
    ASSERT_TRUE(ini.value(QStringLiteral("Online"), QStringLiteral("ClientExtra")).has_value());
    EXPECT_EQ(*ini.value(QStringLiteral("Online"), QStringLiteral("ClientExtra")), QString());
    // Present now, so the default no longer applies.
    EXPECT_EQ(ini.read(QStringLiteral("Online"), QStringLiteral("ClientExtra"), QStringLiteral("dflt")), QString());
    // The section header is created along with the key, and lines end in CR LF.
    EXPECT_EQ(readBytes(configFile()), QByteArray("[Online]\r\nClientExtra=\r\n"));
}

TEST_F(IniFileTest, SectionAndKeyNamesCompareWithoutCase)
{
    // The file is in lower case, the read in mixed case and the write in upper case, so both the
    // section and the key have to match without case. A write that missed the match would add a
    // second section, which the byte comparison would show.
    setConfig("[system]\r\nlesslastsystetime=1\r\n");
    IniFile ini(configFile());
    EXPECT_EQ(ini.read(QStringLiteral("System"), QStringLiteral("LessLastSysteTime")), QStringLiteral("1"));
    ini.write(QStringLiteral("SYSTEM"), QStringLiteral("LESSLASTSYSTETIME"), QStringLiteral("0"));
    // The stored spelling stays; only the value changes.
    EXPECT_EQ(readBytes(configFile()), QByteArray("[system]\r\nlesslastsystetime=0\r\n"));
}

TEST_F(IniFileTest, TextIsStoredInGbk)
{
    IniFile ini(configFile());
    ini.write(QStringLiteral("Print"), QStringLiteral("Title"), QStringLiteral("美发店"));
    // In GBK each of the three characters takes two bytes, so the line is 6 + 6 = 12 bytes; in
    // UTF-8 it would be 6 + 9 = 15 and the search would fail.
    EXPECT_TRUE(readBytes(configFile()).contains(GbkCodec::encode(QStringLiteral("Title=美发店"))));
    EXPECT_EQ(*ini.value(QStringLiteral("Print"), QStringLiteral("title")), QStringLiteral("美发店"));
}

TEST_F(IniFileTest, NewKeyJoinsItsExistingSection)
{
    // The blank line belongs between the sections. The new key has to go after the last key of
    // [Log] and before that blank line; appended at the end of the file it would fall under
    // [Online].
    setConfig("[Log]\r\nIsLog=1\r\n\r\n[Online]\r\nHostUrl=x\r\n");
    IniFile(configFile()).write(QStringLiteral("log"), QStringLiteral("Extra"), QStringLiteral("2"));
    EXPECT_EQ(readBytes(configFile()), QByteArray("[Log]\r\nIsLog=1\r\nExtra=2\r\n\r\n[Online]\r\nHostUrl=x\r\n"));
}

TEST_F(IniFileTest, LineBreaksInAValueCannotAddKeys)
{
    IniFile ini(configFile());
    // Written as it stands, this value would become three lines, and the last two would read as a
    // [Log] section with IsLog=1. The check leaves open how the line breaks are stored and asks
    // only that no such key appears.
    ini.write(QStringLiteral("Online"), QStringLiteral("ClientExtra"), QStringLiteral("a\r\n[Log]\r\nIsLog=1"));
    EXPECT_FALSE(ini.value(QStringLiteral("Log"), QStringLiteral("IsLog")).has_value());
}

TEST_F(IniFileTest, RandomBytesAreKeptWhenAKeyIsAdded)
{
    // The noise may hold brackets, zero bytes, lone line breaks and sequences that are no valid
    // GBK. Decoding and encoding the whole file again would change such bytes, so untouched parts
    // have to be carried over raw.
    QByteArray noise(4096, '\0');
    auto *rng = QRandomGenerator::global();
    for (auto &b : noise)
        b = char(rng->bounded(256));
    setConfig(noise);
    IniFile ini(configFile());
    // This read already adds the empty key, so the write below fills in a key that exists rather
    // than adding one.
    EXPECT_EQ(ini.read(QStringLiteral("Log"), QStringLiteral("IsLog"), QStringLiteral("d")), QStringLiteral("d"));
    ini.write(QStringLiteral("Log"), QStringLiteral("IsLog"), QStringLiteral("1"));
    const QByteArray after = readBytes(configFile());
    // What is added goes behind the noise, hence a comparison of the start and not of the whole.
    EXPECT_TRUE(after.startsWith(noise));
    EXPECT_EQ(*ini.value(QStringLiteral("Log"), QStringLiteral("IsLog")), QStringLiteral("1"));
}

TEST_F(IniFileTest, WriteInAReadOnlyFolderRaisesAndKeepsTheFile)
{
    setConfig("[Log]\r\nIsLog=0\r\n");
    ReadOnlyFolder readOnly(m_dir.path());
    // Where the folder stays writable the write would succeed and the expected exception would not
    // come, so the test is skipped instead of failing.
    if (!readOnly.active)
        GTEST_SKIP() << "cannot make a folder read-only here";
    IniFile ini(configFile());
    EXPECT_THROW(ini.write(QStringLiteral("Log"), QStringLiteral("IsLog"), QStringLiteral("1")), Exception);
    EXPECT_EQ(readBytes(configFile()), QByteArray("[Log]\r\nIsLog=0\r\n"));
    // Asks the same object that failed to write: it must answer what the file holds, not the value
    // it could not store.
    EXPECT_EQ(*ini.value(QStringLiteral("Log"), QStringLiteral("IsLog")), QStringLiteral("0"));
}

TEST_F(IniFileTest, ChangesByHandAreSeenAtOnce)
{
    // Each change keeps the size, is written in place and follows the read
    // within the same tick of the file clock: only the bytes tell them apart.
    struct Case
    {
        // The whole text of the file for this step.
        const char *stored;
        const char *expected;
    } cases[] = {{"[Log]\r\nIsLog=0\r\n", "0"}, {"[Log]\r\nIsLog=1\r\n", "1"}, {"[Log]\r\nIsLog=2\r\n", "2"},
                 {"[Log]\r\nIsLog=1\r\n", "1"}};
    // One object lives through all the steps, so anything it keeps between calls is put to the
    // test. The last step returns to the contents of the second, which must not be mixed up with
    // the "2" in between.
    IniFile ini(configFile());
    for (const Case &c : cases) {
        setConfig(c.stored);
        EXPECT_EQ(*ini.value(QStringLiteral("Log"), QStringLiteral("IsLog")), QString::fromLatin1(c.expected)) << c.stored;
    }
    // Once the file is gone the key is absent; the last value seen, "1", must not linger.
    QFile::remove(configFile());
    EXPECT_FALSE(ini.value(QStringLiteral("Log"), QStringLiteral("IsLog")).has_value());
}

TEST_F(IniFileTest, AFileReplacedByAnotherProgramIsSeen)
{
    IniFile ini(configFile());
    ini.write(QStringLiteral("Online"), QStringLiteral("ClientExtra"), QStringLiteral("ours"));
    const QString other = configFile() + QStringLiteral(".new");
    writeBytes(other, "[Online]\r\nClientExtra=theirs\r\n");
    // QFile::rename() does not replace an existing target, so the old file has to go first. The
    // name then belongs to a different file, unlike the rewriting in place of the test before.
    ASSERT_TRUE(QFile::remove(configFile()));
    ASSERT_TRUE(QFile::rename(other, configFile()));
    EXPECT_EQ(*ini.value(QStringLiteral("Online"), QStringLiteral("ClientExtra")), QStringLiteral("theirs"));
    // A write goes on from what is in the file now, not from what was read before.
    ini.write(QStringLiteral("Online"), QStringLiteral("HostUrl"), QStringLiteral("h"));
    // "theirs" survives and HostUrl is added behind it. Had the write started from the earlier
    // contents, "ours" would be back.
    EXPECT_EQ(readBytes(configFile()), QByteArray("[Online]\r\nClientExtra=theirs\r\nHostUrl=h\r\n"));
}

TEST_F(IniFileTest, WritingTheStoredValueAgainLeavesTheFileAlone)
{
    setConfig("[Online]\r\nInfoFileURL=http://a/b\r\n");
    const QDateTime past(QDate(2020, 1, 1), QTime(0, 0));
    {
        // The time can only be set on an open file, and the block closes it again before IniFile
        // gets to work.
        QFile f(configFile());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(past, QFileDevice::FileModificationTime));
    }
    IniFile ini(configFile());
    // Only the spelling of the names differs, the value is the same. The old modification time
    // checked next shows that nothing was written, not even identical bytes.
    ini.write(QStringLiteral("online"), QStringLiteral("infofileurl"), QStringLiteral("http://a/b"));
    EXPECT_EQ(QFileInfo(configFile()).lastModified(), past);
    // A different value does get through, so the shortcut depends on the value and not on the key
    // being there.
    ini.write(QStringLiteral("Online"), QStringLiteral("InfoFileURL"), QStringLiteral("http://a/c"));
    EXPECT_EQ(readBytes(configFile()), QByteArray("[Online]\r\nInfoFileURL=http://a/c\r\n"));
}

TEST_F(IniFileTest, WritesFromManyThreadsAreAllKept)
{
    constexpr int kThreads = 4;
    constexpr int kKeys = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this, t] {
            // Each thread has its own object on the same path, so the protection has to work
            // between objects. Two writers that both read the old file and then both saved would
            // lose one of the keys.
            IniFile ini(configFile());
            for (int k = 0; k < kKeys; ++k) {
                ini.write(QStringLiteral("T%1").arg(t), QStringLiteral("K%1").arg(k), QString::number(k));
                // Looks into the section of the next thread, with the last one wrapping round to
                // T0, so that reads run in between the writes. The answer depends on timing and is
                // ignored.
                ini.value(QStringLiteral("T%1").arg((t + 1) % kThreads), QStringLiteral("K0"));
            }
        });
    // All threads must be done before the check, and before the fixture they use through "this"
    // goes away.
    for (auto &th : threads)
        th.join();
    IniFile ini(configFile());
    // 4 sections of 25 keys make 100 entries. A lost one shows up as "absent" in the message
    // rather than as an access to an empty optional.
    for (int t = 0; t < kThreads; ++t)
        for (int k = 0; k < kKeys; ++k)
            EXPECT_EQ(ini.value(QStringLiteral("T%1").arg(t), QStringLiteral("K%1").arg(k)).value_or(QStringLiteral("absent")),
                      QString::number(k));
}

// --- Accessors of the machine settings -----------------------------------

class ConfigTest : public SysHome
{
};

TEST_F(ConfigTest, MissingLogSectionGainsIsLogZero)
{
    setConfig("[System]\r\nAutoShowOPNavigation=1\r\n");
    // The accessor goes further than a plain read(), which would leave the new key empty: it
    // stores the "0" it answered.
    EXPECT_FALSE(sys().GetIsLog());
    EXPECT_EQ(*IniFile(configFile()).value(QStringLiteral("Log"), QStringLiteral("IsLog")), QStringLiteral("0"));
}

TEST_F(ConfigTest, EmptyIsLogIsRewrittenAsZero)
{
    // A key that is present but empty is treated like a missing one.
    setConfig("[Log]\r\nIsLog=\r\n");
    EXPECT_FALSE(sys().GetIsLog());
    EXPECT_EQ(*IniFile(configFile()).value(QStringLiteral("Log"), QStringLiteral("IsLog")), QStringLiteral("0"));
}

TEST_F(ConfigTest, AllowAccessMainSvrReadsOnWhenEmptyAndOffForOtherTexts)
{
    struct Case
    {
        const char *stored;
        bool expected;
    } cases[] = {{"", true}, {"1", true}, {"0", false}, {"yes", false}};
    for (const auto &c : cases) {
        // The file changes between the calls while the program keeps running, so the accessor has
        // to look at the file again each time. The first step stores an empty text, which counts
        // as on; "yes" counts as off.
        IniFile(configFile()).write(QStringLiteral("Online"), QStringLiteral("AllowAccessMainSvr"), QString::fromLatin1(c.stored));
        EXPECT_EQ(sys().GetAllowAccessMainSvr(), c.expected) << c.stored;
    }
}

TEST_F(ConfigTest, AutoBackUpOtherThanZeroOrOneIsNotChosen)
{
    setConfig("[DBBackUp]\r\nAutoBackUp=2\r\n");
    // 2 is a valid number but no valid choice, so it is not passed through; 255 stands for "not
    // chosen".
    EXPECT_EQ(sys().GetAutoBackUp(), 255);
    sys().SetAutoBackUp(1);
    EXPECT_EQ(sys().GetAutoBackUp(), 1);
}

TEST_F(ConfigTest, WaitRemoteCallZeroIsRewrittenAsTwenty)
{
    // Zero parses as a number and is still replaced, both in the answer and in the file.
    setConfig("[Online]\r\nWaitRemoteCallResultMaxSec=0\r\n");
    EXPECT_EQ(sys().GetWaitRemoteCallResultMaxSec(), 20);
    EXPECT_EQ(*IniFile(configFile()).value(QStringLiteral("Online"), QStringLiteral("WaitRemoteCallResultMaxSec")), QStringLiteral("20"));
}

TEST_F(ConfigTest, NonNumericValuesFallBackToTheirDefaultsAndAreLogged)
{
    // "96OO" ends in two letters O, not zeros. The conversion has to refuse the text as a whole
    // and give 19200, not take the leading 96.
    setConfig("[Online]\r\nWaitRemoteCallResultMaxSec=abc\r\n"
              "[CardDevice]\r\nComBaudRate=96OO\r\nCardDeviceType=x\r\n"
              "[DBBackUp]\r\nAutoBackUpCount=thirty\r\n"
              "[CustomerDisplay]\r\nBaud=fast\r\n"
              "[System]\r\nLessLastSysteTime=yes\r\nLastSysteTime=not a date\r\n");
    // Start-up goes through despite every broken value.
    ASSERT_NO_THROW(sys());
    EXPECT_EQ(sys().GetWaitRemoteCallResultMaxSec(), 20);
    EXPECT_EQ(sys().GetComBaudRate(), 19200);
    EXPECT_EQ(sys().GetCardDeviceType(), 0);
    EXPECT_EQ(sys().GetAutoBackUpCount(), 30);
    EXPECT_EQ(sys().GetCustomerDisplayBaud(), 2400);
    EXPECT_EQ(sys().GetLessLastSysteTime(), 0);
    // A date that cannot be read becomes the first day of the year 100, a valid QDateTime.
    EXPECT_EQ(sys().GetLastSysteTime(), QDateTime(QDate(100, 1, 1), QTime(0, 0)));
    const QString log = logText();
    // The log line has to name the section, the key and the broken text, so that the entry can be
    // found in the file.
    EXPECT_TRUE(log.contains(QStringLiteral("[CardDevice] ComBaudRate = \"96OO\""))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("[System] LastSysteTime")));
    // The broken text stays for the technician to see.
    EXPECT_EQ(*IniFile(configFile()).value(QStringLiteral("CardDevice"), QStringLiteral("ComBaudRate")), QStringLiteral("96OO"));
}

TEST_F(ConfigTest, ConfigOfRandomBytesStartsWithDefaults)
{
    QByteArray noise(2048, '\0');
    for (auto &b : noise)
        b = char(QRandomGenerator::global()->bounded(256));
    setConfig(noise);
    ASSERT_NO_THROW(sys());
    EXPECT_EQ(sys().GetComPortIndex(), 1);
    EXPECT_TRUE(sys().GetAllowAccessMainSvr());
    EXPECT_FALSE(sys().GetIsLog());
    // Start-up and the getters may add keys behind the noise, so only the beginning is compared.
    EXPECT_TRUE(readBytes(configFile()).startsWith(noise));
}

TEST_F(ConfigTest, MissingSectionsGiveDefaultsAndAreWrittenBack)
{
    EXPECT_EQ(sys().GetCardDeviceType(), 0);
    EXPECT_EQ(sys().GetComBaudRate(), 19200);
    EXPECT_TRUE(sys().GetEnterAfterMag());
    EXPECT_FALSE(sys().GetCardPwdProtect());
    EXPECT_TRUE(sys().GetCanSelfStopWaitAsynCall());
    EXPECT_EQ(sys().GetCustomerDisplayCom(), 1);
    // Opened after the getters above, because asking for a setting is what may write its default
    // into the file.
    IniFile ini(configFile());
    EXPECT_EQ(*ini.value(QStringLiteral("CardDevice"), QStringLiteral("ComBaudRate")), QStringLiteral("19200"));
    EXPECT_EQ(*ini.value(QStringLiteral("CardDevice"), QStringLiteral("EnterAfterMag")), QStringLiteral("1"));
    EXPECT_EQ(*ini.value(QStringLiteral("CardDevice"), QStringLiteral("CardPwdProtect")), QStringLiteral("0"));
    // CanUseEnroll() has not been called yet in this test, so an earlier step has already stored
    // this default.
    EXPECT_EQ(*ini.value(QStringLiteral("Enroll"), QStringLiteral("EnrollEnabled")), QStringLiteral("0"));
    EXPECT_FALSE(sys().CanUseEnroll());
    EXPECT_EQ(sys().GetLocalImagePath(), m_home + QStringLiteral("LocalImages"));
    // The backup path ends in a slash and the image path above does not; code that appends a file
    // name has to heed the difference. The backup folder also exists by now.
    EXPECT_EQ(sys().GetAutoBackUpPath(), m_home + QStringLiteral("DataBack/"));
    EXPECT_TRUE(QDir(m_home + QStringLiteral("DataBack")).exists());
    EXPECT_EQ(sys().HostUrl(), QStringLiteral("http://127.0.0.1:18080/VorlenWebService"));
    // The command address is built on HostUrl(), so a changed host moves both.
    EXPECT_EQ(sys().CommandUrl(), sys().HostUrl() + QStringLiteral("/Command.ashx"));
}

TEST_F(ConfigTest, HostWithoutFolderGetsTheServiceFolderInMemoryOnly)
{
    setConfig("[Online]\r\nHostUrl=http://svc.example\r\n");
    // The address has no path, so the accessor appends the service folder; the file keeps the text
    // as it was entered.
    EXPECT_EQ(sys().HostUrl(), QStringLiteral("http://svc.example/VorlenWebService"));
    EXPECT_EQ(*IniFile(configFile()).value(QStringLiteral("Online"), QStringLiteral("HostUrl")), QStringLiteral("http://svc.example"));
}

TEST_F(ConfigTest, SystemExSwitchesApplyOnlyToTheirTitle)
{
    // The switches count only when their Title equals the running title, so it is asked for here
    // rather than written out.
    const QString title = sys().GetSystemTitle();
    const QString options = QStringLiteral("Title=%1;HelpVisible=0").arg(title);
    IniFile(configFile()).write(QStringLiteral("System"), QStringLiteral("SystemEx"), Tvx_StrTools::ScrambleToHexNoKey(options));
    EXPECT_FALSE(sys().GetHelpVisible());
    // LogoVisible is not named in the options and keeps its default.
    EXPECT_TRUE(sys().GetLogoVisible());
    // With another title the same HelpVisible=0 is ignored, and help is visible again without a
    // restart.
    IniFile(configFile()).write(QStringLiteral("System"), QStringLiteral("SystemEx"),
                                Tvx_StrTools::ScrambleToHexNoKey(QStringLiteral("Title=Other;HelpVisible=0")));
    EXPECT_TRUE(sys().GetHelpVisible());
}

TEST_F(ConfigTest, ProxyPasswordAndCardKeysMoveToSecrets)
{
    setConfig("[Online]\r\nHPRIO_Password=pr0xy\r\n[CardDevice]\r\nICCardWritePwd=ABCDEF\r\n");
    EXPECT_EQ(sys().GetHPRIOPassword(), QStringLiteral("pr0xy"));
    EXPECT_EQ(sys().GetICCardWritePwd(), QStringLiteral("ABCDEF"));
    // Read after both getters have answered, by which time the values must have left the config
    // file.
    const QByteArray config = readBytes(configFile());
    EXPECT_FALSE(config.contains("pr0xy"));
    EXPECT_FALSE(config.contains("ABCDEF"));
    const QString secrets = m_home + QStringLiteral("secrets.ini");
    EXPECT_EQ(QFile::permissions(secrets) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther), 0);
    // The config file no longer holds the value, so this second answer has to come from the place
    // it was moved to.
    EXPECT_EQ(sys().GetHPRIOPassword(), QStringLiteral("pr0xy"));
    sys().SetHPRIOPassword(QStringLiteral("n3w"));
    EXPECT_EQ(sys().GetHPRIOPassword(), QStringLiteral("n3w"));
    // Checked last, so that the log covers both the move and the change of the password.
    EXPECT_FALSE(logText().contains(QStringLiteral("pr0xy")));
}

TEST(SecretsTest, KnownNamesDefaultToTheBuiltInValues)
{
    QTemporaryDir dir;
    // Neither the constructor nor the reads below create the file; only setValue() does. Two of
    // the names have a built-in value, the web password starts out empty.
    Secrets secrets(dir.path() + QStringLiteral("/secrets.ini"));
    EXPECT_EQ(secrets.value(QLatin1String(Secrets::DatabasePassword)), QStringLiteral("qubolantrix1983"));
    EXPECT_EQ(secrets.value(QLatin1String(Secrets::ProtectKey)), QStringLiteral("KTLumen_1957"));
    EXPECT_EQ(secrets.value(QLatin1String(Secrets::WebPassword)), QString());
    EXPECT_FALSE(QFile::exists(secrets.path()));
    secrets.setValue(QLatin1String(Secrets::DatabasePassword), QStringLiteral("other"));
    // A stored value takes precedence over the built-in one.
    EXPECT_EQ(secrets.value(QLatin1String(Secrets::DatabasePassword)), QStringLiteral("other"));
    // No bit may remain outside the owner's. The User flags are let through as well, because Qt
    // reports the rights of the current user next to those of the owner.
    EXPECT_EQ(QFile::permissions(secrets.path()) & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser), 0);
}

TEST(SecretsTest, AWorldReadableFileIsTightenedOnRead)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/secrets.ini");
    writeBytes(path, "[Secrets]\r\nWebPassword=x\r\n");
    // Opened to others before the object exists, so the tightening checked at the end happens
    // while the value is read.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    Secrets secrets(path);
    EXPECT_EQ(secrets.value(QLatin1String(Secrets::WebPassword)), QStringLiteral("x"));
    EXPECT_FALSE(QFile::permissions(path) & QFileDevice::ReadOther);
}
