/*
 * Checks how the settings form's model loads, shows, validates and saves its values. Tests address
 * a value by its control name, call Save() and then look at where it landed: a numbered profile
 * row, a named run parameter, the ini file or the secrets. Calls to other modules are recorded by
 * the fixture in lists such as sent and timeouts. The model is built and loaded on first use, so
 * stored values have to be prepared before the first value() or set(). Reading back goes through
 * reopened(), which builds a new model from what was stored.
 */
#include "SettingsFixture.h"

#include "core/sys/Secrets.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "shell/settings/TRuntimeParamModel.h"

namespace quellix::test {

namespace {

class RuntimeParamModelTest : public SettingsHome
{
protected:
    // Loads once, on the first call in a test. Rows or run parameters changed after that are not
    // seen until reopened().
    TRuntimeParamModel &model()
    {
        if (!m_model) {
            m_model = std::make_unique<TRuntimeParamModel>(*sys, *common, services);
            m_model->Load();
        }
        return *m_model;
    }
    // Loads afresh (as opening the form again does).
    TRuntimeParamModel &reopened()
    {
        // Dropping the model makes model() build and load a new one, after the run parameters were
        // read again. References obtained from model() earlier are invalid from here on.
        m_model.reset();
        common->ReloadRunParams();
        return model();
    }
    QVariant value(const char *name) { return model().Value(QLatin1String(name)); }
    void set(const char *name, const QVariant &v) { model().SetValue(QLatin1String(name), v); }

    std::unique_ptr<TRuntimeParamModel> m_model;
};

// What a control shows for a missing setting, and what saving a value stores.
struct RowCase
{
    const char *control;
    // Expected while the row does not exist; it also fixes the type that value() has to return.
    QVariant shownWhenMissing;
    QVariant chosen;
    int row;
    // The text in the row after saving, which need not resemble the shown value: a ticked
    // SaleBillFirstFocus is stored as 4.
    const char *stored;
};

class RowRoundTrip : public RuntimeParamModelTest, public ::testing::WithParamInterface<RowCase>
{
};

TEST_P(RowRoundTrip, ShowsTheDefaultAndStoresTheOwnersEncoding)
{
    const RowCase c = GetParam();
    // The default can only be observed while the row is missing, so a fixture that already holds
    // it ends the test here.
    ASSERT_FALSE(row(c.row).isValid());
    EXPECT_EQ(value(c.control), c.shownWhenMissing) << c.control;
    set(c.control, c.chosen);
    model().Save();
    EXPECT_EQ(row(c.row).toString(), QString::fromUtf8(c.stored)) << c.control;
    // Read through a new model, so the value has to survive decoding from the row and cannot come
    // from the box just set.
    EXPECT_EQ(reopened().Value(QLatin1String(c.control)), c.chosen) << c.control;
}

// The chosen value differs from the default in each case, so a save that ignored the box would be
// noticed. C_ConsumeItemInputKV covers a stored 0, which must not be taken for a missing row and
// read back as 109.
INSTANTIATE_TEST_SUITE_P(
    Rows, RowRoundTrip,
    ::testing::Values(RowCase{"SaleBillFirstFocus", false, true, 205, "4"},
                      RowCase{"C_ConsumeItemInputKV", 109, 0, 253, "0"},
                      RowCase{"C_CalcItemGainType", 0, 1, 104, "1"},
                      RowCase{"C_CanNewAttendance", true, false, 917, "0"},
                      RowCase{"C_NeedVerifyCardPwdOfAccount", true, false, 611, "0"},
                      RowCase{"C_NeedVerifyCardPwdOfMemberEnroll", true, false, 603, "0"},
                      RowCase{"IsAutoCalcAddCode", false, true, 202, "1"},
                      RowCase{"C_IsAutoLoadSaleList", true, false, 210, "0"},
                      RowCase{"C_WorkdayBeginTime", QTime(0, 0), QTime(6, 0), 237, "06:00:00"},
                      RowCase{"C_BillDateCalcMode", 1, 2, 261, "2"},
                      RowCase{"C_TurnoverCalcMode", 1, 3, 116, "3"},
                      RowCase{"C_GainBaseMoneyMode", 1, 5, 122, "5"},
                      RowCase{"C_SaleBill_DefaultPrintFMT", 1, 4, 507, "4"},
                      RowCase{"C_PrintSaleFooterText", QStringLiteral("多谢惠顾,欢迎再次光临!"), QStringLiteral("谢谢"), 509, "谢谢"},
                      RowCase{"C_AmountDiffNotValueMode", 0, 2, 413, "2"},
                      RowCase{"C_BeforeMemberBirthRemindDays", 0, 7, 604, "7"},
                      RowCase{"C_Business_Day_AutoUpLoad", false, true, 801, "1"},
                      RowCase{"C_CurPriceCate", 1, 10, 228, "10"}));

// Run parameters keep the encoding fixed for each of them.
struct RunCase
{
    const char *control;
    const char *param;
    bool shownWhenMissing;
    // The exact text for a ticked box; other readers of the parameter depend on its form, so true
    // and -1 are not interchangeable when writing.
    const char *storedOn;
    const char *storedOff;
};

class RunParamRoundTrip : public RuntimeParamModelTest, public ::testing::WithParamInterface<RunCase>
{
};

// Ticks and then clears the same box, so both encodings are written whatever the default was. The
// second set() works on the model that reopened() built.
TEST_P(RunParamRoundTrip, WritesItsOwnEncodingBothWays)
{
    const RunCase c = GetParam();
    EXPECT_EQ(value(c.control).toBool(), c.shownWhenMissing) << c.control;
    set(c.control, true);
    model().Save();
    EXPECT_EQ(runParam(QString::fromUtf8(c.param)), QString::fromUtf8(c.storedOn));
    EXPECT_TRUE(reopened().Value(QLatin1String(c.control)).toBool());
    set(c.control, false);
    model().Save();
    EXPECT_EQ(runParam(QString::fromUtf8(c.param)), QString::fromUtf8(c.storedOff));
}

// Three encodings occur: 1 and 0, true and false, -1 and 0.
INSTANTIATE_TEST_SUITE_P(
    RunParams, RunParamRoundTrip,
    ::testing::Values(RunCase{"C_AutoCheckLocalTimeDiff", "AutoCheckLocalTimeDiff", true, "1", "0"},
                      RunCase{"C_AutoFormEmployeeGainParam", "AutoFormEmployeeGainParam", true, "true", "false"},
                      RunCase{"C_CanDirectInputGainEmployee", "CanDirectInputGainEmployee", false, "true", "false"},
                      RunCase{"C_SaleBillArrangeItemEnabled", "Arrange_SBAIEnabled", false, "-1", "0"},
                      RunCase{"CheckBox_CardPresentAccountPayBeforeDiscountMoney", "CardPAPayBDMoney", true, "-1", "0"},
                      RunCase{"C_NeedVerifyAfterChangeARMoney_2", "NVACARM_2", false, "-1", "0"},
                      RunCase{"CheckBox_CanAlipayRealPay", "Alipay_CanRealPay", false, "1", "0"}));

TEST_F(RuntimeParamModelTest, ReadersOfWordsAcceptTheOtherEncodings)
{
    // Both are set before the first value() call, which loads the model. Each parameter gets a
    // form it would not write itself: 0 where false is written, and TRUE in capitals where -1 is
    // written.
    common->SetRunParam(QStringLiteral("AutoFormEmployeeGainParam"), QString(), QStringLiteral("0"));
    common->SetRunParam(QStringLiteral("Arrange_SBAIEnabled"), QString(), QStringLiteral("TRUE"));
    EXPECT_FALSE(value("C_AutoFormEmployeeGainParam").toBool());
    EXPECT_TRUE(value("C_SaleBillArrangeItemEnabled").toBool());
}

TEST_F(RuntimeParamModelTest, SavingUnchangedWritesEverySettingAndNeedsNoRestart)
{
    const int before = profileRows();
    // Save() returns whether a restart is needed, and unchanged values need none.
    EXPECT_FALSE(model().Save());
    // Saving writes defaults too: settings without a row get one, which is why the count grows by
    // more than a hundred.
    EXPECT_GT(profileRows(), before + 100);
    EXPECT_EQ(row(205).toString(), QStringLiteral("2"));
    EXPECT_EQ(row(253).toString(), QStringLiteral("109"));
    // The parts are the refresh mode, the interval in minutes and the refresh on closing, here 2,
    // 3 and ticked.
    EXPECT_EQ(runParam(QStringLiteral("RefreshDayTurnoverMode")), QStringLiteral("2;3;1"));
    EXPECT_EQ(runParam(QStringLiteral("BKUploadToCloudParam")), QStringLiteral("3,7"));
    EXPECT_EQ(runParam(QStringLiteral("SaveMoneyBill_PageMargin")), QStringLiteral("0.20;0.20;0.20;0.20"));
    EXPECT_EQ(ini(QStringLiteral("CardDevice"), QStringLiteral("CardDeviceType")), QStringLiteral("0"));
    EXPECT_TRUE(sent.isEmpty());
    // The timeout and the back calculation flag are handed on even when unchanged, whereas nothing
    // goes to the server.
    EXPECT_EQ(timeouts, QList<int>{20});
    EXPECT_EQ(backCalcFlags, QList<bool>{false});
}

// A stored value outside the list is not treated like a missing one in every case: 50 in row 253
// becomes 0, although a missing row shows 109. For row 116 the unreadable x gives 1, the same as a
// missing row.
TEST_F(RuntimeParamModelTest, StoredValuesOutsideTheListsAreSavedAsTheirFallback)
{
    setRow(613, QStringLiteral("3"));
    setRow(253, QStringLiteral("50"));
    setRow(116, QStringLiteral("x"));
    EXPECT_EQ(value("C_TurnoverCalcMode").toInt(), 1);
    model().Save();
    EXPECT_EQ(row(613).toString(), QStringLiteral("0"));
    EXPECT_EQ(row(253).toString(), QStringLiteral("0"));
    EXPECT_EQ(row(116).toString(), QStringLiteral("1"));
}

// 2 is the highest choice kept for row 613; the 3 in the test above falls back to 0.
TEST_F(RuntimeParamModelTest, AllRemainingTimesIsOfferedAndKept)
{
    setRow(613, QStringLiteral("2"));
    setRow(614, QStringLiteral("2"));
    EXPECT_EQ(value("C_PublicCardSurplusTimeShowModeForSalePrint").toInt(), 2);
    EXPECT_EQ(value("C_PublicCardSurplusTimeShowModeForSaleSMS").toInt(), 2);
    model().Save();
    EXPECT_EQ(row(613).toString(), QStringLiteral("2"));
    EXPECT_EQ(row(614).toString(), QStringLiteral("2"));
}

TEST_F(RuntimeParamModelTest, CashDrawerCommandEmptiedReadsBackAsTheDefault)
{
    EXPECT_EQ(value("C_OpenCashdrawerCommand").toString(), QStringLiteral("1B700041FF"));
    set("C_OpenCashdrawerCommand", QString());
    model().Save();
    // The save leaves the empty text as it is. The default comes back on loading, which treats an
    // empty command like a missing one.
    EXPECT_EQ(row(510).toString(), QString());
    EXPECT_EQ(reopened().Value(QStringLiteral("C_OpenCashdrawerCommand")).toString(), QStringLiteral("1B700041FF"));
}

// The printing service keeps the receipt rows in memory: a save has it
// read them again, after they are written.
TEST_F(RuntimeParamModelTest, SavingHasThePrintingServiceReadItsRowsAgain)
{
    QString footerSeen;
    // The row is read at the moment of the call, so the new footer is seen only if it was written
    // first. Without a call the text stays empty and the test fails.
    services.onReloadPrintSettings = [this, &footerSeen] { footerSeen = row(509).toString(); };
    set("C_PrintSaleFooterText", QString::fromUtf8("欢迎再来"));
    model().Save();
    EXPECT_EQ(footerSeen, QString::fromUtf8("欢迎再来"));
}

// Each box takes one part of a joined parameter: 0;5;0 gives mode 0, interval 5 and an unticked
// box. Changing the mode alone must keep the other parts, giving 1;5;0.
TEST_F(RuntimeParamModelTest, CompositeRunParametersSplitAndJoin)
{
    common->SetRunParam(QStringLiteral("RefreshDayTurnoverMode"), QString(), QStringLiteral("0;5;0"));
    common->SetRunParam(QStringLiteral("BKUploadToCloudParam"), QString(), QStringLiteral("1,30"));
    EXPECT_EQ(value("RadioGroup_RefreshDayTurnoverMode").toInt(), 0);
    EXPECT_EQ(value("Edit_RefreshDayTurnoverIntervalMinute").toString(), QStringLiteral("5"));
    EXPECT_FALSE(value("CheckBox_RefreshOnClose").toBool());
    EXPECT_EQ(value("RadioGroup_BKUploadToCloud").toInt(), 1);
    EXPECT_EQ(value("Edit_UpdateIntevalDays").toString(), QStringLiteral("30"));
    set("RadioGroup_RefreshDayTurnoverMode", 1);
    set("C_SaveMoneyBill_LeftMargin", 0.5);
    set("C_SaveMoneyBill_RightMargin", 0.3);
    set("C_SaveMoneyBill_BottomMargin", 0.1);
    EXPECT_TRUE(model().Save());
    EXPECT_EQ(runParam(QStringLiteral("RefreshDayTurnoverMode")), QStringLiteral("1;5;0"));
    // No box of this parameter was touched, so the loaded parts are joined again unchanged.
    EXPECT_EQ(runParam(QStringLiteral("BKUploadToCloudParam")), QStringLiteral("1,30"));
    // The order is left, right, a third margin and bottom, with two decimals. The third was not
    // set and keeps its default of 0.20.
    EXPECT_EQ(runParam(QStringLiteral("SaveMoneyBill_PageMargin")), QStringLiteral("0.50;0.30;0.20;0.10"));
}

// Every check message, each stopping the save before anything is written.
struct CheckCase
{
    const char *control;
    const char *text;
    const char *message;
};

class SaveCheck : public RuntimeParamModelTest, public ::testing::WithParamInterface<CheckCase>
{
};

// The text goes into the box unchecked; Save() does the checking and throws an Exception that
// carries the message.
TEST_P(SaveCheck, RefusesWithItsMessageAndWritesNothing)
{
    const CheckCase c = GetParam();
    set(c.control, QString::fromUtf8(c.text));
    // A first save adds over a hundred rows, so even a partly written one would change this count.
    const int before = profileRows();
    try {
        model().Save();
        // Reached only if Save() did not throw; FAIL() records the failure and leaves the test.
        FAIL() << "saved " << c.control;
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
    }
    EXPECT_EQ(profileRows(), before);
}

// Malformed and out of range numbers have different messages. An empty interval and 1.5 days count
// as malformed, while 0 days is a number below the minimum of 1.
INSTANTIATE_TEST_SUITE_P(
    Checks, SaveCheck,
    ::testing::Values(CheckCase{"Edit_SendSaleSMSLimitMinMoney", "abc", "收银短信最小金额设置的数值有误"},
                      CheckCase{"Edit_SendSaleSMSLimitMinMoney", "-1", "收银短信最小金额设置的数值不能为负"},
                      CheckCase{"Edit_RefreshDayTurnoverIntervalMinute", "", "营业日汇总数据刷新时间间隔的数值有误"},
                      CheckCase{"Edit_RefreshDayTurnoverIntervalMinute", "-3", "营业日汇总数据刷新时间间隔的数值不能为负"},
                      CheckCase{"Edit_UpdateIntevalDays", "1.5", "备份上传云间隔天数数值有误"},
                      CheckCase{"Edit_UpdateIntevalDays", "0", "备份上传云端间隔天数不能小于 1"}));

// A password box exchanges a map instead of text: the form sends an action with an optional text,
// and a loaded model answers with a set flag that tells whether a password is stored.
TEST_F(RuntimeParamModelTest, CommonCardPasswordIsTrimmedHashedAndNeverShown)
{
    EXPECT_FALSE(value("DBEditEh_CardCommonPassword").toMap().value(QStringLiteral("set")).toBool());
    set("DBEditEh_CardCommonPassword", QVariantMap{{QStringLiteral("action"), QStringLiteral("replace")},
                                                   {QStringLiteral("text"), QStringLiteral("  8899  ")}});
    model().Save();
    // The open model still holds the typed text, now without its blanks. It is gone once the model
    // is reopened.
    EXPECT_EQ(value("DBEditEh_CardCommonPassword").toMap().value(QStringLiteral("text")).toString(), QStringLiteral("8899"));
    const QString stored = runParam(QStringLiteral("CardCommonPassword"));
    // The run parameter receives a hash, so the password cannot be shown again from what is
    // stored.
    EXPECT_TRUE(TDMSys::IsPasswordHash(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("8899")));
    const QVariantMap shown = reopened().Value(QStringLiteral("DBEditEh_CardCommonPassword")).toMap();
    EXPECT_TRUE(shown.value(QStringLiteral("set")).toBool());
    EXPECT_FALSE(shown.contains(QStringLiteral("text")));

    // Clearing leaves no password; an untouched box keeps the stored one.
    set("DBEditEh_CardCommonPassword", QVariantMap{{QStringLiteral("action"), QStringLiteral("clear")}});
    model().Save();
    // Clearing stores an empty text, not the hash of an empty password.
    EXPECT_EQ(runParam(QStringLiteral("CardCommonPassword")), QString());
}

TEST_F(RuntimeParamModelTest, CommonCardPasswordLongerThanEightBytesIsRefused)
{
    // The limit counts bytes, not characters: nine digits are one too many, and five Chinese
    // characters exceed eight bytes although they are only five characters.
    for (const QString &typed : {QStringLiteral("123456789"), QStringLiteral("五个汉字啊")}) {
        set("DBEditEh_CardCommonPassword", QVariantMap{{QStringLiteral("action"), QStringLiteral("replace")}, {QStringLiteral("text"), typed}});
        // Check() returns the message that the form would show and, unlike Save(), neither throws
        // nor writes.
        EXPECT_EQ(model().Check(), QStringLiteral("会员卡公共密码长度不能超过8个字")) << typed.toStdString();
    }
    EXPECT_EQ(runParam(QStringLiteral("CardCommonPassword")), QStringLiteral("<none>"));
}

// The key has to be recoverable, so it is scrambled and not hashed like the common password. A
// changed key also needs a restart.
TEST_F(RuntimeParamModelTest, TypedCardKeyIsStoredScrambledAsTheStartUpDecodesIt)
{
    set("C_ICCardWritePwd", QVariantMap{{QStringLiteral("action"), QStringLiteral("replace")}, {QStringLiteral("text"), QStringLiteral("A1B2C3D4E5F6")}});
    EXPECT_TRUE(model().Save());
    const QString stored = sys->GetICCardWritePwd();
    EXPECT_NE(stored, QStringLiteral("A1B2C3D4E5F6"));
    // Decoding by hand with the scramble key from the secrets fixes the stored format; the
    // start-up routine then has to reach the same text.
    EXPECT_EQ(Tvx_StrTools::UnscrambleFromHex(stored, sys->GetSecrets().value(QLatin1String(Secrets::CardKeyScrambleKey))),
              QStringLiteral("A1B2C3D4E5F6"));
    EXPECT_EQ(sys->DecodeICCardWritePwd(), QStringLiteral("A1B2C3D4E5F6"));
    // Kept in secrets.ini only, and never shown again.
    const QString inConfig = ini(QStringLiteral("CardDevice"), QStringLiteral("ICCardWritePwd"));
    EXPECT_TRUE(inConfig.isEmpty() || inConfig == QStringLiteral("<none>")) << inConfig.toStdString();
    EXPECT_TRUE(reopened().Value(QStringLiteral("C_ICCardWritePwd")).toMap().value(QStringLiteral("set")).toBool());
    // The reopened model takes the stored key as its starting point, so the earlier change no
    // longer counts.
    EXPECT_FALSE(model().NeedsRestart());

    set("C_ICCardWritePwd", QVariantMap{{QStringLiteral("action"), QStringLiteral("clear")}});
    // Clearing the key is a change as well and asks for a restart again.
    EXPECT_TRUE(model().Save());
    EXPECT_EQ(sys->DecodeICCardWritePwd(), QString());
}

// The comparison is with the values at loading, not with the last save. Device type 0 to 3 reports
// a restart on both saves, and going back to 0 withdraws it although 3 was saved in between.
TEST_F(RuntimeParamModelTest, RestartIsReportedAgainstTheValuesShownAtOpening)
{
    set("C_CardDeviceType", 3);
    EXPECT_TRUE(model().Save());
    EXPECT_EQ(ini(QStringLiteral("CardDevice"), QStringLiteral("CardDeviceType")), QStringLiteral("3"));
    // A second apply without changes reports it again.
    EXPECT_TRUE(model().Save());
    set("C_CardDeviceType", 0);
    EXPECT_FALSE(model().Save());
    set("CheckBox_OnlyMainFacePopupMsg", false);
    EXPECT_TRUE(model().Save());
    EXPECT_EQ(runParam(QStringLiteral("OnlyMainFacePopupMsg")), QStringLiteral("0"));
}

// With the visual card device set to 2 and its RFID use switched on, the stored type 1 is shown as
// 5. Saving without touching the box then writes 5 as the card device type.
TEST_F(RuntimeParamModelTest, VisualCardReaderShowsAndSavesTheRfModule)
{
    IniFile config(sys->GetConfigFileName());
    config.write(QStringLiteral("VisualCard"), QStringLiteral("Device"), QStringLiteral("2"));
    config.write(QStringLiteral("VisualCard"), QStringLiteral("UseRfidCard"), QStringLiteral("1"));
    sys->SetCardDeviceType(1);
    EXPECT_EQ(value("C_CardDeviceType").toInt(), 5);
    model().Save();
    EXPECT_EQ(sys->GetCardDeviceType(), 5);
}

// The row keeps the number as typed, blanks included, but the comparison and the message to the
// server use the trimmed number. The same number with blanks around it therefore sends nothing.
TEST_F(RuntimeParamModelTest, OwnerPhoneGoesToTheServerOnlyWhenTheTrimmedNumberChanged)
{
    sys->SetBossMobilePhone(QStringLiteral("13800000000"));
    set("C_BossMobilePhone", QStringLiteral(" 13800000000 "));
    model().Save();
    EXPECT_EQ(row(910).toString(), QStringLiteral(" 13800000000 "));
    EXPECT_TRUE(sent.isEmpty());
    set("C_BossMobilePhone", QStringLiteral(" 13900000000"));
    model().Save();
    // The list holds a single entry, for the second save, with the leading blank removed.
    EXPECT_EQ(sent, QStringList{QStringLiteral("BossMobilePhone=13900000000")});
}

TEST_F(RuntimeParamModelTest, ImmediateEffectsReachTheirModulesAtOnce)
{
    set("C_WaitRemoteCallResultMaxSec", 45);
    set("C_CanSelfStopWaitAsynCall", false);
    set("C_AutoUploadEmployeeItemTurnoverToSvr", true);
    EXPECT_FALSE(model().Save());
    // One entry per list shows that a save informs each module once and that loading the model
    // informs none.
    EXPECT_EQ(timeouts, QList<int>{45});
    EXPECT_EQ(stopFlags, QList<bool>{false});
    EXPECT_EQ(backCalcFlags, QList<bool>{true});
    // The wait time is also kept in the ini file, besides being handed on.
    EXPECT_EQ(ini(QStringLiteral("Online"), QStringLiteral("WaitRemoteCallResultMaxSec")), QStringLiteral("45"));
}

TEST_F(RuntimeParamModelTest, DependentControlsFollowTheirBoxesAndKeepTheirValues)
{
    set("C_DistMember", false);
    set("C_DistCostMember", false);
    set("C_DistCardType", true);
    // The card type box depends on two others and is disabled only while both are off; ticking
    // either one is tested as enough.
    EXPECT_FALSE(model().IsEnabled(QStringLiteral("C_DistCardType")));
    set("C_DistCostMember", true);
    EXPECT_TRUE(model().IsEnabled(QStringLiteral("C_DistCardType")));
    set("C_DistCostMember", false);
    model().Save();
    // Disabling does not clear a box: its tick is still saved as 1.
    EXPECT_EQ(row(924).toString(), QStringLiteral("1"));

    set("CheckBox_EnableMemberCardQRCode", false);
    EXPECT_FALSE(model().IsEnabled(QStringLiteral("CheckBox_ScanQRCodeDonotCheckPwd")));
    EXPECT_FALSE(model().IsEnabled(QStringLiteral("CheckBox_CanUseDisLocalShopETicket")));
    set("CheckBox_EnableMemberCardQRCode", true);
    EXPECT_TRUE(model().IsEnabled(QStringLiteral("CheckBox_ScanQRCodeDonotCheckPwd")));
    // Ticking the QR code box does not enable these three controls.
    EXPECT_FALSE(model().IsEnabled(QStringLiteral("CheckBox_SwingMasterCardSelectChildCardHasMasterCard")));
    EXPECT_FALSE(model().IsEnabled(QStringLiteral("CheckBox_CardPresentAccountPayBeforeDiscountMoney")));
    EXPECT_FALSE(model().IsEnabled(QStringLiteral("C_CardType")));
}

TEST_F(RuntimeParamModelTest, ReceiptAidsFillTheBoxesOnly)
{
    set("C_SaleBill_DefaultPrintFMT", 4);
    model().ApplyPrintFormatWidth();
    // Format 4 sets the width to 8, and the box changes through this call without a save.
    EXPECT_DOUBLE_EQ(value("C_SaleBill_Width").toDouble(), 8);
    set("C_SaleBill_DefaultPrintFMT", 2);
    set("C_PrintSaleFooterText", QStringLiteral("x"));
    // Puts margins and footer back to their defaults, replacing the x typed before, and takes the
    // width from the chosen format: 2 gives 6.
    model().LoadPrintDefaults();
    EXPECT_DOUBLE_EQ(value("C_SaleBill_Width").toDouble(), 6);
    EXPECT_DOUBLE_EQ(value("C_SaleBill_LeftMargin").toDouble(), 0.2);
    EXPECT_EQ(value("C_PrintSaleFooterText").toString(), QStringLiteral("多谢惠顾,欢迎再次光临!"));
    // Neither aid writes anything; without Save() the row stays missing.
    EXPECT_FALSE(row(501).isValid());
    EXPECT_DOUBLE_EQ(TRuntimeParamModel::PaperWidthOfFormat(0), 5.8);
}

// A normal save skips the remark even when its box was edited, so the parameter is still absent
// after Save() and appears after SaveWeiXinMsgRemark().
TEST_F(RuntimeParamModelTest, WeiXinRemarkIsWrittenOnlyByItsButton)
{
    set("Memo_WeiXinMsgRemark", QStringLiteral("欢迎光临"));
    model().Save();
    EXPECT_EQ(runParam(QStringLiteral("WeiXinMsgRemark")), QStringLiteral("<none>"));
    model().SaveWeiXinMsgRemark();
    EXPECT_EQ(runParam(QStringLiteral("WeiXinMsgRemark")), QStringLiteral("欢迎光临"));
}

} // namespace

} // namespace quellix::test
