/*
 * Describes the cashier's settings as rows for the settings pages, without reading or writing a
 * value while it does so. One method walks through the basic, staff, member, print and visual card
 * pages: it sets the page and the group caption on the shared SettingRows object, then adds rows
 * that belong there, so the order of the statements is part of the result. A row is tied to a
 * profile setting, to a run parameter named by a text key, or to a pair of read and write
 * functions that are called later.
 */
#include "SaleSettingRows.h"

#include "SaleSettings.h"
#include "core/common/Tdm_Common.h"
#include "core/sys/TDMSys.h"
#include "members/MemberSettings.h"
#include "reports/BusinessSettings.h"

namespace quellix {

void SaleSettingRows::AddSettingRows(SettingRows &m)
{
    namespace S = SaleSettings;
    using P = ProfileSettings;
    // The functions below copy this pointer and run after this method has returned, so the TDMSys
    // object has to outlive the rows. Capturing a local variable by reference instead would leave
    // them with a dangling reference.
    TDMSys *y = &m.sys;
    m.At(SettingPages::PageBasic, 200);
    // The group is a state, not an argument: it holds for the rows added after it until it is set
    // again. A row moved past such a line ends up under another caption.
    m.group = QStringLiteral("前台收银");
    m.add(m.rowCheck(QStringLiteral("IsReadOnlyPrice"), QStringLiteral("前台收银时,不允许修改单价"), S::IsPriceReadOnly));
    m.add(m.rowCheck(QStringLiteral("IsAutoCalcAddCode"), QStringLiteral("前台收银时,自动计算【附加号】"), S::IsAutoCalcAddCode));
    m.add(m.rowCheck(QStringLiteral("C_IsValidateAddCodeExist"), QStringLiteral("前台收银时,是否禁止【附加号】重复"), S::IsValidateAddCodeExist));
    // A number shown as a check box, hence the own functions. Only 4 shows as ticked; 2 or any
    // other stored number shows as not ticked. Ticking writes 4 and clearing writes 2, so another
    // number is not kept once the row is written.
    m.add(m.custom(QStringLiteral("SaleBillFirstFocus"), QStringLiteral("前台开单时,光标停留在【会员刷卡】"), SettingKind::Check,
                 [y] { return P::ReadInt(y->SystemProfile(), S::SaleBillFirstFocus) == 4; },
                 [y](const QVariant &v) { P::WriteInt(y->SystemProfile(), S::SaleBillFirstFocus, v.toBool() ? 4 : 2); }));
    m.add(m.rowCheck(QStringLiteral("C_IsAutoLoadSaleList"), QStringLiteral("前台收银时,自动刷新单据列表"), S::IsAutoLoadSaleList));
    m.add(m.rowCheck(QStringLiteral("C_NeedVerifyAfterChangeARMoney"), QStringLiteral("前台收银,修改折扣或优惠后,是否需验证"),
                   S::NeedVerifyAfterChangeARMoney));
    // Refines the check above it: by its caption, a change that comes from rounding is then exempt
    // from verification. The stored key is NVACARM_2, not the row's name, so renaming the row and
    // renaming the key are two different changes.
    m.add(m.runCheck(QStringLiteral("C_NeedVerifyAfterChangeARMoney_2"), QStringLiteral("如果是四舍五入忽略不验证"),
                   QStringLiteral("NVACARM_2"), RunBool::MinusOne, QStringLiteral("0")));
    m.add(m.rowCheck(QStringLiteral("C_AutoOpenCashdrawerOnAccount"), QStringLiteral("前台结算时,是否自动打开钱箱"), S::AutoOpenCashdrawerOnAccount));
    // The hint tells what the cleared state means: the new cashier then shares the rights of the
    // one named in it, rather than having none.
    m.add(SettingRows::WithHint(m.rowCheck(QStringLiteral("C_NewSalePurviewEnabled"), QStringLiteral("使【前台收银(新方式)】的权限管理有效"),
                            S::NewSalePurviewEnabled),
                 QStringLiteral("否则，享有与【前台收限】相同的权限")));
    m.add(m.rowCheck(QStringLiteral("C_IsOnlySwipeCardOfSale"), QStringLiteral("前台收银时,会员只能刷卡消费"), S::IsOnlySwipeCardOfSale));
    m.add(m.rowCheck(QStringLiteral("C_SaleBillDateIsReadOnly"), QStringLiteral("设置前台收银的单据日期为只读"), S::SaleBillDateIsReadOnly));
    // Goes through the getter and setter of TDMSys instead of naming a profile setting here, so
    // the place and form of the stored value are decided there.
    m.add(m.custom(QStringLiteral("C_IsToDBCOfReadCard"), QStringLiteral("刷卡时,把卡号转换成半角"), SettingKind::Check,
                 [y] { return y->ReadIsToDBCOfReadCard(); }, [y](const QVariant &v) { y->SetIsToDBCOfReadCard(v.toBool()); }));
    m.add(m.rowCheck(QStringLiteral("C_MoneyTicketPayBeforeDiscount"), QStringLiteral("优惠券是否结算折扣前金额"), S::MoneyTicketPayBeforeDiscount));
    // The limits 0 and 1 fit the caption, which speaks of rounding off the part below one yuan.
    // The check after it decides what happens to an amount above this limit, so the two belong
    // together.
    m.add(m.rowReal(QStringLiteral("C_RoundMiddleMoney"), QStringLiteral("前台收银时,自动抹零,  元以下抹零"), S::RoundMiddleMoney, 0, 1, 0.01, 3));
    m.add(m.rowCheck(QStringLiteral("C_AutoIntGreaterThanRound"), QStringLiteral("大于抹零金额时,是否自动进位"), S::AutoIntGreaterThanRound));
    m.add(m.rowCheck(QStringLiteral("C_ShowItemNote"), QStringLiteral("前台中是否显示项目备注录入结构"), S::ShowItemNote));
    // A run parameter's default is a text and has to suit the way its bool is written: the rows
    // with RunBool::Words give "true" or "false", those with RunBool::OneZero give "1" or "0".
    m.add(m.runCheck(QStringLiteral("C_CanDirectInputGainEmployee"), QStringLiteral("前台收银(新)是否允许在消费项目直接录入员工编号"),
                   QStringLiteral("CanDirectInputGainEmployee"), RunBool::Words, QStringLiteral("false")));
    m.add(m.runCheck(QStringLiteral("C_AutoFormEmployeeGainParam"), QStringLiteral("前台收银(新)是否在选择员工后自动套提成业绩参数"),
                   QStringLiteral("AutoFormEmployeeGainParam"), RunBool::Words, QStringLiteral("true")));
    m.add(m.runCheck(QStringLiteral("CheckBox_IsEmplOnlyInItemGainEmplSet"), QStringLiteral("前台收银(新)项目提成员工集中相同员工只出现一次"),
                   QStringLiteral("IsEmplOnlyInItemGainEmplSet"), RunBool::Words, QStringLiteral("true")));
    // The stored value is the number paired with each text, 1 or 2, not the position in the list.
    // The setting comes from MemberSettings, though the row is shown among the cashier's.
    m.add(m.rowChoice(QStringLiteral("RadioGroup_SaleBillCheckCardPwdMode"), QStringLiteral("前台收银检验会员卡密码的时机"),
                    MemberSettings::SaleBillCheckCardPwdMode,
                    {{QStringLiteral("账单结算之前"), 1}, {QStringLiteral("会员刷卡之后"), 2}}, 1, SettingKind::Radio));
    m.group = QStringLiteral("前台收银默认折扣");
    // Discounts are factors and not percentages, which is why the upper limit is 1, meaning no
    // discount. The two rows hold the defaults for female and male walk-in guests.
    m.add(m.rowReal(QStringLiteral("DBNEh_WomanDiscount"), QStringLiteral("散客女："), S::WomanDiscount, 0, 1, 0.01));
    m.add(m.rowReal(QStringLiteral("DBNEh_ManDiscount"), QStringLiteral("散客男："), S::ManDiscount, 0, 1, 0.01));
    // Returns to the earlier caption, since the rows below are general cashier settings again and
    // would otherwise appear under the default discounts.
    m.group = QStringLiteral("前台收银");
    {
        // The list of choices is left empty and the flag below marks the row as one that takes the
        // price categories, which are data of the shop and cannot be listed here. The row is kept
        // in a variable so that the flag can be set before it is added.
        SettingField f = m.rowChoice(QStringLiteral("C_CurPriceCate"), QStringLiteral("选择当前价格种类："), S::CurPriceCate, {}, 1);
        f.priceCategoryChoices = true;
        m.add(f);
    }
    m.add(m.rowCheck(QStringLiteral("C_SaleBillCanChangePriceCate"), QStringLiteral("在前台收银(新方式)内是否能切换当前价格种类"),
                   S::SaleBillCanChangePriceCate));
    m.add(m.rowCheck(QStringLiteral("C_CanShowGainParamSaleBill"), QStringLiteral("前台收银中,是否显示员工的项目提成和业绩"), S::CanShowGainParam));
    m.add(m.rowCheck(QStringLiteral("C_AutoShowConsumeItemInput"), QStringLiteral("开单后,是否自动弹出消费项目输入窗口"), S::AutoShowConsumeItemInput));
    // 109 is the Windows virtual key code of the minus key on the numeric keypad, and 0 stands for
    // no shortcut. A further key needs its own key code as the value.
    m.add(m.rowChoice(QStringLiteral("C_ConsumeItemInputKV"), QStringLiteral("消费项目输入窗口弹出的快捷键："), S::ConsumeItemInputKV,
                    {{QStringLiteral("无"), 0}, {QStringLiteral("小键盘\"-\""), 109}}, 0));
    // A time of day, so it is read and written with the time functions of the profile rather than
    // as text or number.
    m.add(m.custom(QStringLiteral("C_WorkdayBeginTime"), QStringLiteral("营业日开始时间"), SettingKind::Time,
                 [y] { return P::ReadTime(y->SystemProfile(), S::WorkdayBeginTime); },
                 [y](const QVariant &v) { P::WriteTime(y->SystemProfile(), S::WorkdayBeginTime, v.toTime()); }));
    // The caption continues that of the row above: it asks to which day the bills between the
    // start of the business day and midnight belong. The two rows make sense only next to each
    // other and in this order.
    m.add(m.rowChoice(QStringLiteral("C_BillDateCalcMode"), QStringLiteral("与零点之间的单据算在"), S::BillDateCalcMode,
                    {{QStringLiteral("前一日"), 1}, {QStringLiteral("后一日"), 2}}, 1));
    m.add(m.rowCheck(QStringLiteral("C_BuyerTelReadOnly"), QStringLiteral("前台收银中,顾客的电话号码是否只读"), S::BuyerTelReadOnly));
    m.add(m.rowCheck(QStringLiteral("C_Business_Day_AutoUpLoad"), QStringLiteral("经营状况自动上传"), BusinessSettings::AutoUpLoad));
    m.add(m.runCheck(QStringLiteral("C_ItemTurnover_Upload"), QStringLiteral("日项目销售汇总自动上传"),
                   QStringLiteral("AutoUploadItemTurnoverToSvr"), RunBool::MinusOne, QStringLiteral("false")));
    m.add(m.custom(QStringLiteral("C_IsOnlyBackOutTodayBill"), QStringLiteral("是否只能作废当天的单据"), SettingKind::Check,
                 [y] { return y->GetIsOnlyBackOutTodayBill(); }, [y](const QVariant &v) { y->SetIsOnlyBackOutTodayBill(v.toBool()); }));
    // Uses 1 for services and 2 for products, the same numbers as intItemType in the stored lines,
    // and not the page numbers 0 and 1 of SaleOldEntryLines.
    m.add(m.rowChoice(QStringLiteral("C_SaleBillStartItemMode"), QStringLiteral("打开前台收银时,初始界面类型："), S::SaleBillStartItemMode,
                    {{QStringLiteral("服务项目"), 1}, {QStringLiteral("产品销售"), 2}}, 1));
    m.add(m.rowCheck(QStringLiteral("C_AfterAccountAutoLoad"), QStringLiteral("前台结算后,是否重新加载账单"), S::AfterAccountAutoLoad));
    m.add(m.rowCheck(QStringLiteral("C_AfterAccountAutoNew"), QStringLiteral("前台结算后,是否自动开单"), S::AfterAccountAutoNew));
    m.add(m.rowCheck(QStringLiteral("C_SaleBillCardNONewPOS"), QStringLiteral("前台会员刷卡的位置,是否提前"), S::SaleBillCardNONewPOS));
    m.add(m.rowCheck(QStringLiteral("C_SaleEntryShowOrgPrice"), QStringLiteral("前台(新收银)消费项目是否显示原价"), S::SaleEntryShowOrgPrice));
    m.add(m.rowCheck(QStringLiteral("C_MemberPriceCanDiscount"), QStringLiteral("使用会员价(或会员折扣价)时是否可以再进行打折"), S::MemberPriceCanDiscount));
    m.add(m.rowCheck(QStringLiteral("C_AfterSaveBillQueryNowPay"), QStringLiteral("前台保存账单后是否询问立即结算"), S::AfterSaveBillQueryNowPay));
    // Wrapped with WithRestart, as is the next row, unlike the other run parameters here. The
    // default "1" keeps the old cashier shown where nothing has been stored.
    m.add(SettingRows::WithRestart(m.runCheck(QStringLiteral("CheckBox_ShowOldOpenBill"), QStringLiteral("前台管理是否显示老收银方式"),
                               QStringLiteral("ShowOldOpenBill"), RunBool::OneZero, QStringLiteral("1"))));
    m.add(SettingRows::WithRestart(m.runCheck(QStringLiteral("CheckBox_OnlyMainFacePopupMsg"), QStringLiteral("是否仅在主界面才弹出服务端通知信息"),
                               QStringLiteral("OnlyMainFacePopupMsg"), RunBool::OneZero, QStringLiteral("1"))));

    m.group = QStringLiteral("短信与微信");
    // Numbered receives texts alone, so the stored number follows from a text's place in the list.
    // Inserting or moving a text would give values already stored another meaning; a new choice
    // belongs at the end.
    m.add(m.rowChoice(QStringLiteral("C_AfterAccountSMS_SendMode"), QStringLiteral("结算后短信发送模式"), S::AfterAccountSMS_SendMode,
                    SettingRows::Numbered({QStringLiteral("不发送"), QStringLiteral("立即发送"), QStringLiteral("发送前提示"),
                              QStringLiteral("发送前显示短信内容")}),
                    0));
    m.add(m.custom(QStringLiteral("C_BossMobilePhone"), QStringLiteral("老板接收短信的电话"), SettingKind::Text,
                 [y] { return y->GetBossMobilePhone(); }, [y](const QVariant &v) { y->SetBossMobilePhone(v.toString()); }));
    m.add(SettingRows::WithHint(m.custom(QStringLiteral("Edit_SMSTogetherSign"), QStringLiteral("发送短信统一签名"), SettingKind::Text,
                          [y] { return y->GetSMSTogetherSign(); }, [y](const QVariant &v) { y->SetSMSTogetherSign(v.toString()); }),
                 QStringLiteral("2至6个字，不含括号")));
    // By its hint this is a lower limit for purchases on a money card: with 50, a purchase of
    // 49.99 sends no message and one of 50 does. The default "0" holds nothing back.
    m.add(SettingRows::WithHint(m.runText(QStringLiteral("Edit_SendSaleSMSLimitMinMoney"), QStringLiteral("收银短信最小金额"),
                           QStringLiteral("SendSaleSMSLimitMinMoney"), QStringLiteral("0")),
                 QStringLiteral("当金额卡上的消费金额小于在此设置的值将不会发送收银短信")));
    m.add(m.runCheck(QStringLiteral("C_CardCashConsumeSendSMS"), QStringLiteral("会员卡用现金消费是否发短信"),
                   QStringLiteral("CardCashConsumeSendSMS"), RunBool::OneZero, QStringLiteral("0")));
    m.add(m.runCheck(QStringLiteral("C_AfterSaleBillSendWeiXin"), QStringLiteral("是否将结算信息发到会员的微信上"),
                   QStringLiteral("AfterSaleBillSendWeiXin"), RunBool::OneZero, QStringLiteral("0")));
    // A button has no setting behind it. Nothing but its name and caption is passed, so the code
    // that reacts to a click can tell it by the name alone, which must not change on one side
    // only.
    m.add(m.button(QStringLiteral("btnSaleSMSContentEdit"), QStringLiteral("编辑收银短信内容")));
    m.add(m.button(QStringLiteral("Btn_ProtectPwd"), QStringLiteral("短信密码保护")));

    // The staff page's rows of the cashier's own settings.
    m.At(SettingPages::PageStaff, 201);
    m.group = QStringLiteral("提成");
    m.add(m.rowCheck(QStringLiteral("C_FixGainInBeforeCost"), QStringLiteral("固定提成是否在成本前提"), S::FixGainInBeforeCost));
    // Changes the place without a new At, so the four rows below stay on the staff page and in the
    // commission group but are placed apart from the row above.
    m.place = 214;
    m.add(m.rowCheck(QStringLiteral("C_CopyItemOptRateToPersTurnoverRate"), QStringLiteral("新收银方式,是否将项目操作率作为员工项目业绩率"),
                   S::CopyItemOptRateToPersTurnoverRate));
    m.add(m.rowCheck(QStringLiteral("C_IsItemCostCalcTurnover"), QStringLiteral("项目成本参与计算业绩"), S::IsItemCostCalcTurnover));
    m.add(m.rowCheck(QStringLiteral("C_BeforeCostCalcGainFactor"), QStringLiteral("提成系数作用于扣成本之前"), S::BeforeCostCalcGainFactor));
    m.add(m.rowCheck(QStringLiteral("C_MemberCardGainCanChangeTurnover"), QStringLiteral("员工办卡或充值提成设置时可以更改业绩"),
                   S::MemberCardGainCanChangeTurnover));

    // The member page: the points exchange rate.
    m.At(SettingPages::PageMember, 104);
    m.group = QStringLiteral("会员卡");
    // This row and the next read as one sentence, so many points equal so many yuan, and therefore
    // have to stay adjacent and in this order. The limit of 1e9 is practically no limit.
    m.add(m.rowReal(QStringLiteral("C_CentExchangeIntegral"), QStringLiteral("积分换算率：  积分＝"), SaleSettings::CentExchangeIntegral,
                  0, 1e9, 1));
    {
        SettingField f = m.rowReal(QStringLiteral("C_CentExchangeMoney"), QStringLiteral("元"), SaleSettings::CentExchangeMoney, 0, 1e9, 1);
        // Replaces just the reading. An amount of 0 counts as not set, and the value of
        // CentExchangeRate is shown instead: with amount 0 and rate 10 the row shows 10, with
        // amount 5 it shows 5. The write function made by rowReal is left as it is, so an entry
        // does not go through this fallback.
        f.read = [y] {
            const double money = P::ReadReal(y->SystemProfile(), SaleSettings::CentExchangeMoney);
            return money != 0 ? money : P::ReadReal(y->SystemProfile(), SaleSettings::CentExchangeRate);
        };
        m.add(f);
    }

    // Receipts.
    m.At(SettingPages::PagePrint, 100);
    m.add(m.rowCheck(QStringLiteral("C_CanPrintSaleForNoAccount"), QStringLiteral("前台打印小票时,是否允许打印未结算的单据"), S::CanPrintSaleForNoAccount));
    m.add(m.rowChoice(QStringLiteral("C_AfterAccountPrint"), QStringLiteral("前台收银结算后,打印小票："), S::AfterAccountPrint,
                    SettingRows::Numbered({QStringLiteral("打印前提示"), QStringLiteral("直接打印"), QStringLiteral("不打印")}), 0));
    m.group = QStringLiteral("前台收银小票页面设置");
    // The formats are not sorted by paper width because their order carries the stored number;
    // sorting them would switch shops to another receipt format.
    m.add(m.rowChoice(QStringLiteral("C_SaleBill_DefaultPrintFMT"), QStringLiteral("收银小票打印格式："), S::SaleBill_DefaultPrintFMT,
                    SettingRows::Numbered({QStringLiteral("旧打印格式"), QStringLiteral("58mm打印格式一"), QStringLiteral("60mm打印格式"),
                              QStringLiteral("58mm打印格式二"), QStringLiteral("80MM打印格式")}),
                    1));
    // The rowInt calls here pass no limits, unlike rowReal, so the range is put around the row
    // afterwards. Both ends count: 0 and 100 can be entered.
    m.add(SettingRows::WithRange(m.rowInt(QStringLiteral("C_SalePrintCopies"), QStringLiteral("打印份数："), S::SalePrintCopies), 0, 100));
    m.add(SettingRows::WithRange(m.rowInt(QStringLiteral("C_SaleBill_NullRow"), QStringLiteral("打印后走纸：  行"), S::SaleBill_NullRow), 0, 100));
    m.add(m.rowText(QStringLiteral("C_PrintSaleFooterText"), QStringLiteral("页脚："), S::PrintSaleFooterText, 100));
    m.group = QStringLiteral("纸张大小");
    // Sizes are in centimetres, as the caption says. The lower limit of 0.01 rules out a width of
    // zero, and the margins below use the same limits.
    m.add(m.rowReal(QStringLiteral("C_SaleBill_Width"), QStringLiteral("宽度：(cm)"), S::SaleBill_Width, 0.01, 100, 0.1));
    m.group = QStringLiteral("边距");
    m.add(m.rowReal(QStringLiteral("C_SaleBill_LeftMargin"), QStringLiteral("左：(cm)"), S::SaleBill_LeftMargin, 0.01, 100, 0.1));
    m.add(m.rowReal(QStringLiteral("C_SaleBill_RightMargin"), QStringLiteral("右：(cm)"), S::SaleBill_RightMargin, 0.01, 100, 0.1));
    m.add(m.rowReal(QStringLiteral("C_SaleBill_TopMargin"), QStringLiteral("上：(cm)"), S::SaleBill_TopMargin, 0.01, 100, 0.1));
    m.add(m.rowReal(QStringLiteral("C_SaleBill_BottomMargin"), QStringLiteral("下：(cm)"), S::SaleBill_BottomMargin, 0.01, 100, 0.1));
    // The caption is set again because the paper size and margin groups came in between; the
    // button that loads the defaults thus stands with the page setup and not with the margins.
    m.group = QStringLiteral("前台收银小票页面设置");
    m.add(m.button(QStringLiteral("btnSaleBillPrintDefault"), QStringLiteral("载入默认值")));
    m.group = QStringLiteral("收银小票");
    m.add(SettingRows::WithHint(m.rowText(QStringLiteral("C_PrintSaleAssignerStr"), QStringLiteral("收银小票上标注指定客的字符"), S::PrintSaleAssignerStr, 6),
                 QStringLiteral("如：-指")));
    m.add(m.rowText(QStringLiteral("C_OpenCashdrawerCommand"), QStringLiteral("打开钱箱的指令："), S::OpenCashdrawerCommand));
    m.add(m.rowChoice(QStringLiteral("C_SalePrintPublicCardBalanceType"), QStringLiteral("前台打印小票时,套餐卡余额显示类型："), S::SalePrintPCBType,
                    SettingRows::Numbered({QStringLiteral("卡总余额"), QStringLiteral("卡金余额"), QStringLiteral("不显示余额")}), 0));
    m.add(m.rowCheck(QStringLiteral("C_SalePrintPCardTPMVisible"), QStringLiteral("前台打印小票时,是否显示套餐卡的计次结算额"), S::SalePrintPCardTPMVisible));
    m.add(m.rowCheck(QStringLiteral("C_SalePrintPCardTRMVisible"), QStringLiteral("前台打印小票时,是否显示套餐卡的计次实收额"), S::SalePrintPCardTRMVisible));
    m.add(m.rowCheck(QStringLiteral("C_PCardItemSalePrintMoney"), QStringLiteral("套餐卡的计次项目消费时,小票是否打印项目金额"), S::PCardItemSalePrintMoney));
    m.add(m.rowText(QStringLiteral("C_PrintSaleEmployeeTitle"), QStringLiteral("收银小票中,员工标题:"), S::PrintSaleEmployeeTitle, 10));
    // These rows differ in name, caption and setting alone, so another plain check needs just one
    // more tuple. All tuples must have the same type for the list to compile, which means a
    // setting of another type needs a row of its own. The captions are narrow literals and are
    // therefore converted from UTF-8.
    for (const auto &[name, caption, setting] :
         {std::tuple{"C_PrintSaleBillAddCodeVisible", "收银小票中,是否显示附加号", S::PrintSaleBillAddCodeVisible},
          std::tuple{"C_PrintSaleBillUnitVisible", "收银小票中,是否显示计量单位", S::PrintSaleBillUnitVisible},
          std::tuple{"C_PrintSaleBillEmployeeVisible", "收银小票中,是否显示员工", S::PrintSaleBillEmployeeVisible},
          std::tuple{"C_PrintSaleBillPreferentialMoneyVisible", "收银小票中,是否显示优惠金额", S::PrintSaleBillPreferentialMoneyVisible},
          std::tuple{"C_PrintSaleBillAccountReceivableVisible", "收银小票中,是否显示应收金额", S::PrintSaleBillAccountReceivableVisible},
          std::tuple{"C_PrintSaleBillFillDateVisible", "收银小票中,是否显示消费日期", S::PrintSaleBillFillDateVisible},
          std::tuple{"C_PrintSaleBillLinkTelVisible", "收银小票中,是否显示电话", S::PrintSaleBillLinkTelVisible},
          std::tuple{"C_PrintSaleBillAddressVisible", "收银小票中,是否显示地址", S::PrintSaleBillAddressVisible},
          std::tuple{"C_PrintSaleBillRemarkVisible", "收银小票中,是否显示说明", S::PrintSaleBillRemarkVisible},
          std::tuple{"C_MemberSignVisible", "收银小票中,是否显示顾客签字", S::MemberSignVisible},
          std::tuple{"C_PrintSaleBillWXShopQRCodeVisible", "收银小票中,是否显示店铺二维码", S::PrintSaleBillWXShopQRCodeVisible}})
        m.add(m.rowCheck(QString::fromUtf8(name), QString::fromUtf8(caption), setting));

    // The visual card printed after settlement.
    m.At(SettingPages::PageVisualCard, 101);
    // Offers the same three choices as the receipt after settlement, but under its own setting, so
    // receipt and visual card can be printed differently.
    m.add(m.rowChoice(QStringLiteral("C_AfterAccount_VC_Print"), QStringLiteral("前台收银结算后,可视卡打印方式："), S::AfterAccount_VisualCardPrintMode,
                    SettingRows::Numbered({QStringLiteral("打印前提示"), QStringLiteral("直接打印"), QStringLiteral("不打印")}), 0));
}

} // namespace quellix
