/*
 * Fills the settings form with the rows for member cards, deposits, WeChat messages, fingerprints
 * and member reminders. AddSettingRows runs straight down against one SettingRows object whose
 * current page and group are switched between rows, so a row's position in the code decides where
 * it appears. Some rows are bound to a ProfileSetting constant from MemberSettings, which
 * describes how the value is stored. Others carry a run parameter key, or a pair of lambdas that
 * read and write through TDMSys or Tdm_Common.
 */
#include "MemberSettingRows.h"

#include "MemberSettings.h"
#include "core/common/Tdm_Common.h"
#include "core/sys/TDMSys.h"

namespace quellix {

void MemberSettingRows::AddSettingRows(SettingRows &m)
{
    namespace M = MemberSettings;
    // The lambdas below copy these plain pointers and do not capture m, so a row can still be used
    // after this method returns. The TDMSys and Tdm_Common objects behind them must therefore
    // outlive the rows.
    TDMSys *y = &m.sys;
    Tdm_Common *c = &m.common;
    m.At(SettingPages::PageMember, 100);
    m.group = QStringLiteral("会员卡");
    {
        SettingField f = m.rowText(QStringLiteral("C_MemberCardDefaultPassword"), QStringLiteral("会员卡的默认密码："), M::MemberCardDefaultPassword);
        m.add(f);
    }
    // The shared password is kept as a hash: the form can replace or clear
    // it, never show it.
    m.add(m.custom(
        QStringLiteral("DBEditEh_CardCommonPassword"), QStringLiteral("卡公共密码"), SettingKind::Secret,
        [c] { return SettingRows::SecretValue(!c->GetRunParam(QStringLiteral("CardCommonPassword"), QString()).trimmed().isEmpty()); },
        [c](const QVariant &v) {
            // Only two actions write. A replacement stores the hash of the entered text, and
            // clearing stores an empty string, which the read lambda above then reports as no
            // password set. With any other action the stored hash stays as it was, so saving the
            // form without touching this row does not lose the password.
            const QString action = SettingRows::SecretAction(v);
            if (action == SettingRows::SecretReplace)
                c->SetRunParam(QStringLiteral("CardCommonPassword"), QString(), TDMSys::MakePasswordHash(SettingRows::SecretText(v)));
            else if (action == SettingRows::SecretClear)
                c->SetRunParam(QStringLiteral("CardCommonPassword"), QString(), QString());
        }));
    m.add(m.custom(QStringLiteral("C_CardEmpGainType"), QStringLiteral("办卡时,员工提成默认类型："), SettingKind::Choice,
                 [y] { return y->GetDefCardEmpGainType(); }, [y](const QVariant &v) { y->SetDefCardEmpGainType(v.toInt()); }));
    // last() is the row just added, so these two assignments must directly follow its add call; a
    // row inserted in between would receive the choices instead. The values start at 1 here,
    // unlike the lists below that start at 0.
    m.last().choices = {{QStringLiteral("办卡提成"), 1}, {QStringLiteral("充值提成"), 2}};
    m.last().unlistedSaves = 1;
    m.place = 106;
    m.add(m.rowCheck(QStringLiteral("C_NeedVerifyMemberCredit"), QStringLiteral("会员挂账还款功能,只有管理员才能使用"), M::NeedVerifyMemberCredit));
    m.add(m.rowCheck(QStringLiteral("C_NeedCardPSWSafe"), QStringLiteral("是否需要设置会员卡密码保护"), M::NeedCardPSWSafe));
    m.add(m.rowCheck(QStringLiteral("C_NeedVerifyCardPwdOfAccount"), QStringLiteral("会员卡结算时,是否需要验证会员卡密码"), M::NeedVerifyCardPwdOfAccount));
    m.add(m.rowCheck(QStringLiteral("C_NeedAdminPSWForModifyCardType"), QStringLiteral("会员卡类型修改后,是否需要管理员密码验证"),
                   M::NeedAdminPSWForModifyCardType));
    // The numbers are what gets saved, so a caption may be reworded but a number must keep its
    // meaning: 1 stays 仅显示本次消费项目. The printing row and the SMS row share this list.
    const QList<QPair<QString, int>> timeShow{{QStringLiteral("不显示"), 0}, {QStringLiteral("仅显示本次消费项目"), 1},
                                             {QStringLiteral("全部显示"), 2}};
    // Both tuples must deduce to the same type, because the braced list becomes a single
    // std::initializer_list. An entry with a setting of another type would not compile here.
    for (const auto &[name, caption, setting] :
         {std::tuple{QStringLiteral("C_PublicCardSurplusTimeShowModeForSalePrint"), QStringLiteral("剩余次数的显示方式(\n套餐卡的小票打印)："),
                     M::PCardTimeShowModeAfterSale},
          std::tuple{QStringLiteral("C_PublicCardSurplusTimeShowModeForSaleSMS"), QStringLiteral("剩余次数的显示方式(\n套餐卡消费发送短信)："),
                     M::PCardTimeShowModeForSaleSMS}}) {
        m.add(m.rowChoice(name, caption, setting, timeShow, 0));
    }
    // Numbered gets only the captions, so the values follow from their order. Moving an entry
    // would change what already saved values mean, for the withdrawal row and the deposit row
    // alike.
    const QStringList printModes{QStringLiteral("不打印"), QStringLiteral("打印前提示"), QStringLiteral("打印预览"), QStringLiteral("直接打印")};
    m.add(m.custom(QStringLiteral("C_Card_WithdrawalPrintMode"), QStringLiteral("会员卡取款,打印小票方式："), SettingKind::Choice,
                 [y] { return y->ReadCardWithdrawalPrintMode(); }, [y](const QVariant &v) { y->SetCardWithdrawalPrintMode(v.toInt()); }));
    m.last().choices = SettingRows::Numbered(printModes);

    m.group = QStringLiteral("存款");
    m.add(m.rowChoice(QStringLiteral("C_SaveMoneySendSMSMode"), QStringLiteral("会员卡存款,短信发送方式："), M::SaveMoneySendSMSMode,
                    SettingRows::Numbered({QStringLiteral("不发送"), QStringLiteral("显示发送界面"), QStringLiteral("自动发送"),
                              QStringLiteral("自动发送(返回信息)")}),
                    0));
    m.add(m.custom(QStringLiteral("C_MemberSaveMoneyPrintMode"), QStringLiteral("会员卡存款,打印小票方式："), SettingKind::Choice,
                 [y] { return y->ReadMemberSaveMoneyPrintMode(); }, [y](const QVariant &v) { y->SetMemberSaveMoneyPrintMode(v.toInt()); }));
    m.last().choices = SettingRows::Numbered(printModes);
    m.add(m.rowCheck(QStringLiteral("C_CanGiveJFForMemberCardSaveMoney"), QStringLiteral("金额、套餐卡在办卡和充值时是否可以送积分"),
                   M::CanGiveJFForMemberCardSaveMoney));
    m.add(m.rowCheck(QStringLiteral("C_NeedVerifyCardPwdOfSaveMoney"), QStringLiteral("会员卡存款,是否需要验证会员卡密码"), M::NeedVerifyCardPwdOfSaveMoney));
    m.add(m.runCheck(QStringLiteral("C_AfterFundCardSendWeiXin"), QStringLiteral("是否将充值信息发到会员的微信上"),
                   QStringLiteral("AfterFundCardSendWeiXin"), RunBool::MinusOne, QStringLiteral("false")));

    // Switches back from the deposit group; without this the rows below would be listed under 存款.
    m.group = QStringLiteral("会员卡");
    m.add(SettingRows::WithRestart(m.rowCheck(QStringLiteral("C_CanCardOperateClientAffirm"), QStringLiteral("是否开启会员卡操作结果客户端确认功能"),
                               M::CanCardOperateClientAffirm)));
    m.add(m.rowCheck(QStringLiteral("C_AutoDeductServiceCharge"), QStringLiteral("是否在打开软件后提示操作收取会员卡服务费"), M::AutoDeductServiceCharge));
    m.add(m.rowCheck(QStringLiteral("C_MemberCardAtTermCanUse"), QStringLiteral("会员卡到期后是否能继续用于消费"), M::MemberCardAtTermCanUse));
    m.add(m.rowCheck(QStringLiteral("C_CreateCardCanChangeMemberCode"), QStringLiteral("是否能更改会员编号"), M::CreateCardCanChangeMemberCode));
    m.add(m.rowCheck(QStringLiteral("C_AvailableCardOnlyShowMoneyBalance"), QStringLiteral("前台刷套餐卡显示的金额仅为卡金部分"),
                   M::AvailableCardOnlyShowMoneyBalance));
    // Adds one check row stored as a run parameter. The control name and the parameter key may
    // differ: CheckBox_SwingMasterCardCanSelectChildCard is kept under
    // SwingMCardCanSelectChildCard, so renaming the control is harmless to saved values while
    // changing the key is not. The captions are narrow literals read as UTF-8, so they must be
    // encoded that way.
    const auto run = [&](const char *name, const char *caption, const char *param, const char *def) {
        m.add(m.runCheck(QString::fromUtf8(name), QString::fromUtf8(caption), QString::fromUtf8(param), RunBool::MinusOne,
                       QString::fromUtf8(def)));
    };
    run("CheckBox_EnabledAvailableCardNewStyle", "启用套餐卡新特性(“购买套餐”“附加金额账户”)", "EnableACNewStyle", "false");
    run("CheckBox_CardPresentAccountPayBeforeDiscountMoney", "前台混合结算时套餐卡赠送账户结算折前金额", "CardPAPayBDMoney", "true");
    run("CheckBox_EnableMemberCardQRCode", "前台收银启用电子会员卡二维码扫描", "EnableMemberCardQRCode", "false");
    // Worded in the negative: switched on, the card password is not asked for after a scan. The
    // default "false" keeps the question.
    run("CheckBox_ScanQRCodeDonotCheckPwd", "扫描电子会员卡之后结账时不需检验卡密码", "ScanQRCodeDonotCheckPwd", "false");
    run("CheckBox_CanUseDisLocalShopETicket", "是否可以使用非本店的电子优惠券", "CanUseDisLocalShopETicket", "false");
    run("CheckBox_CanCheckPayAfterBalanceGreaterMemberCredit", "用卡金结算时是否限制结后余额不能少于会员挂账额",
        "CanCheckPABalanceGreaterMC", "false");
    run("CheckBox_SwingMasterCardCanSelectChildCard", "前台收银刷主卡时是否能够选择子卡", "SwingMCardCanSelectChildCard", "false");
    // Saved independently of the row above; its default is "true" although choosing a child card
    // is off by default.
    run("CheckBox_SwingMasterCardSelectChildCardHasMasterCard", "选择子卡时是否也列出主卡", "SwingMCardSelectChildCardHasMC", "true");
    run("CheckBox_CanFindCardNoByMobile", "前台收银输入的卡号如果没找到是否又在手机号码中找", "CanFindCardNoByMobile", "false");
    run("CheckBox_SaleBill_SwingCardShowMemberImage", "前台收银刷卡后如果会员有照片则弹出照片", "SwingCardShowMemberImage", "false");
    run("CheckBox_CardFundCanRealMoneyAccountMoneyNotTheSame", "会员卡存款时允许存款实收和账户金额不同", "CardFundCanRMoneyAMoneyNTS", "true");

    m.group = QStringLiteral("发送给会员的微信消息后面的附言");
    // Written only by its own button.
    m.add(m.custom(QStringLiteral("Memo_WeiXinMsgRemark"), QString(), SettingKind::Memo,
                 [c] { return c->GetRunParam(QStringLiteral("WeiXinMsgRemark"), QString()); }, {}));
    // The button row carries no save code here, and the memo above has an empty write function, so
    // saving WeiXinMsgRemark has to be done by whoever handles this button.
    m.add(m.button(QStringLiteral("Btn_WeiXinMsgRemark"), QStringLiteral("修改")));

    // Fingerprints.
    m.At(SettingPages::PageEnroll, 100);
    // The group still holds the heading of the WeChat remark; it is emptied so that the
    // fingerprint and reminder rows do not inherit it.
    m.group.clear();
    m.add(SettingRows::WithRestart(m.custom(QStringLiteral("C_EnrollEnabled"), QStringLiteral("使用指纹识别功能"), SettingKind::Check,
                             [y] { return y->GetEnrollEnabled(); }, [y](const QVariant &v) { y->SetEnrollEnabled(v.toBool()); })));
    m.add(m.rowCheck(QStringLiteral("C_IsAutoMakeCardNOOfMemberEnroll"), QStringLiteral("已经登记指纹的会员,在办卡时,是否使用系统默认的卡号"),
                   M::IsAutoMakeCardNOOfMemberEnroll));
    m.add(m.rowCheck(QStringLiteral("C_NeedVerifyCardPwdOfMemberEnroll"),
                   QStringLiteral("会员通过指纹选择会员卡后,在进行消费或相关操作时,是否需要验证卡密码"), M::NeedVerifyCardPwdOfMemberEnroll));

    // Reminders.
    m.At(SettingPages::PageRemind, 100);
    // Accepts 0 to 366 days, so a reminder can come up to a full leap year ahead.
    m.add(SettingRows::WithRange(m.rowInt(QStringLiteral("C_BeforeMemberBirthRemindDays"), QStringLiteral("会员生日提醒,提前的天数:"),
                           MemberSettings::BeforeMemberBirthRemindDays),
                  0, 366));
    // This row and the next form one line of meaning, from an amount to an amount: the second
    // caption is just 到, so the two must stay next to each other.
    m.add(m.rowReal(QStringLiteral("C_RemindMemberCreditBegin"), QStringLiteral("挂账提醒(元):"), MemberSettings::RemindMemberCreditBegin, 0, 1e12, 1, 0));
    m.add(m.rowReal(QStringLiteral("C_RemindMemberCreditEnd"), QStringLiteral(" 到 "), MemberSettings::RemindMemberCreditEnd, 0, 1e12, 1, 0));
}

} // namespace quellix
