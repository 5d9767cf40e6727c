#include "TRuntimeParamModel.h"

#include "RuntimeParamServices.h"
#include "core/common/Tdm_Common.h"
#include "core/sys/ProfileSetting.h"
#include "core/sys/TDMSys.h"
#include "core/tools/Exceptions.h"
#include "core/tools/GbkCodec.h"
#include "devices/VisualCardSettings.h"
#include "members/MemberSettings.h"
#include "reports/BusinessSettings.h"
#include "sale/SaleSettings.h"
#include "staff/EmployeeSettings.h"
#include "stock/MaterialSettings.h"

#include <QTime>

namespace quellix {

namespace {

using P = ProfileSettings;

// How a boolean run parameter is written; every kind reads all three.
enum class RunBool { OneZero, Words, MinusOne };

QString runBoolText(RunBool coding, bool on)
{
    switch (coding) {
    case RunBool::Words:
        return on ? QStringLiteral("true") : QStringLiteral("false");
    case RunBool::MinusOne:
        return on ? QStringLiteral("-1") : QStringLiteral("0");
    default:
        return on ? QStringLiteral("1") : QStringLiteral("0");
    }
}

QList<QPair<QString, int>> numbered(const QStringList &captions, int first = 0)
{
    QList<QPair<QString, int>> list;
    for (int i = 0; i < captions.size(); ++i)
        list.append({captions.at(i), first + i});
    return list;
}

QStringList comPorts(int count)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list << QStringLiteral("COM%1").arg(i);
    return list;
}

bool isNumberText(const QString &text, double *value)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (ok)
        *value = v;
    return ok && !text.trimmed().isEmpty();
}

const QString kKeep = QStringLiteral("keep");
const QString kReplace = QStringLiteral("replace");
const QString kClear = QStringLiteral("clear");

QVariant secretValue(bool set) { return QVariantMap{{QStringLiteral("set"), set}, {QStringLiteral("action"), kKeep}}; }
QString secretAction(const QVariant &v) { return v.toMap().value(QStringLiteral("action"), kKeep).toString(); }
QString secretText(const QVariant &v) { return v.toMap().value(QStringLiteral("text")).toString(); }

} // namespace

QStringList TRuntimeParamModel::PageCaptions()
{
    return {QStringLiteral("基本参数"), QStringLiteral("员工"), QStringLiteral("会员"), QStringLiteral("考勤"),
            QStringLiteral("打印"), QStringLiteral("指纹"), QStringLiteral("网络"), QStringLiteral("库存"),
            QStringLiteral("提醒"), QStringLiteral("顾客显示屏"), QStringLiteral("可视卡"), QStringLiteral("综合")};
}

TRuntimeParamModel::TRuntimeParamModel(TDMSys &sys, Tdm_Common &common, RuntimeParamServices &services)
    : m_sys(sys), m_common(common), m_services(services)
{
    build();
}

const SettingField *TRuntimeParamModel::Field(const QString &name) const
{
    const auto it = m_index.constFind(name);
    return it == m_index.constEnd() ? nullptr : &m_fields.at(*it);
}

void TRuntimeParamModel::add(SettingField field)
{
    m_index.insert(field.name, m_fields.size());
    m_fields.append(std::move(field));
}

void TRuntimeParamModel::build()
{
    addBasicPage();
    addStaffPages();
    addMemberPages();
    addOtherPages();
}

// The field makers every page uses: a settings row of an owner, a run
// parameter of the common services, or a reader and writer given as they are.
namespace {

struct Maker
{
    TDMSys &sys;
    Tdm_Common &common;
    int page = 0;
    QString group;

    TDM_Model_BasicData_SystemProfile &profile() const { return sys.SystemProfile(); }

    SettingField base(const QString &name, const QString &caption, SettingKind kind) const
    {
        SettingField f;
        f.name = name;
        f.caption = caption;
        f.page = page;
        f.group = group;
        f.kind = kind;
        return f;
    }
    SettingField custom(const QString &name, const QString &caption, SettingKind kind, std::function<QVariant()> read,
                        std::function<void(const QVariant &)> write) const
    {
        SettingField f = base(name, caption, kind);
        f.read = std::move(read);
        f.write = std::move(write);
        return f;
    }
    SettingField rowCheck(const QString &name, const QString &caption, const ProfileSetting &s) const
    {
        TDMSys *y = &sys;
        return custom(name, caption, SettingKind::Check, [y, s] { return P::ReadBool(y->SystemProfile(), s); },
                      [y, s](const QVariant &v) { P::WriteBool(y->SystemProfile(), s, v.toBool()); });
    }
    SettingField rowInt(const QString &name, const QString &caption, const ProfileSetting &s,
                        SettingKind kind = SettingKind::Int) const
    {
        TDMSys *y = &sys;
        return custom(name, caption, kind, [y, s] { return P::ReadInt(y->SystemProfile(), s); },
                      [y, s](const QVariant &v) { P::WriteInt(y->SystemProfile(), s, v.toInt()); });
    }
    SettingField rowChoice(const QString &name, const QString &caption, const ProfileSetting &s,
                           QList<QPair<QString, int>> choices, int unlistedSaves,
                           SettingKind kind = SettingKind::Choice) const
    {
        SettingField f = rowInt(name, caption, s, kind);
        f.choices = std::move(choices);
        f.unlistedSaves = unlistedSaves;
        return f;
    }
    SettingField rowReal(const QString &name, const QString &caption, const ProfileSetting &s, double minimum,
                         double maximum, double step, int decimals = 2) const
    {
        TDMSys *y = &sys;
        SettingField f = custom(name, caption, SettingKind::Real, [y, s] { return P::ReadReal(y->SystemProfile(), s); },
                                [y, s](const QVariant &v) { P::WriteReal(y->SystemProfile(), s, v.toDouble()); });
        f.minimum = minimum;
        f.maximum = maximum;
        f.step = step;
        f.decimals = decimals;
        return f;
    }
    SettingField rowText(const QString &name, const QString &caption, const ProfileSetting &s, int maxLength = 0) const
    {
        TDMSys *y = &sys;
        SettingField f = custom(name, caption, SettingKind::Text, [y, s] { return P::ReadText(y->SystemProfile(), s); },
                                [y, s](const QVariant &v) { P::WriteText(y->SystemProfile(), s, v.toString()); });
        f.maxLength = maxLength;
        return f;
    }
    SettingField runCheck(const QString &name, const QString &caption, const QString &param, RunBool coding,
                          const QString &defaultText) const
    {
        Tdm_Common *c = &common;
        return custom(
            name, caption, SettingKind::Check,
            [c, param, defaultText] {
                return P::ParseBoolText(c->GetRunParam(param, defaultText), P::ParseBoolText(defaultText, false));
            },
            [c, param, coding, defaultText](const QVariant &v) {
                c->SetRunParam(param, defaultText, runBoolText(coding, v.toBool()));
            });
    }
    SettingField runText(const QString &name, const QString &caption, const QString &param,
                         const QString &defaultText) const
    {
        Tdm_Common *c = &common;
        return custom(name, caption, SettingKind::Text, [c, param, defaultText] { return c->GetRunParam(param, defaultText); },
                      [c, param, defaultText](const QVariant &v) { c->SetRunParam(param, defaultText, v.toString()); });
    }
    SettingField label(const QString &name, const QString &caption) const { return base(name, caption, SettingKind::Label); }
    SettingField button(const QString &name, const QString &caption) const { return base(name, caption, SettingKind::Button); }
};

SettingField withRestart(SettingField f)
{
    f.restart = true;
    return f;
}

SettingField withRange(SettingField f, double minimum, double maximum)
{
    f.minimum = minimum;
    f.maximum = maximum;
    return f;
}

SettingField withHint(SettingField f, const QString &hint)
{
    f.hint = hint;
    return f;
}

} // namespace

void TRuntimeParamModel::addBasicPage()
{
    namespace S = SaleSettings;
    Maker m{m_sys, m_common, PageBasic, QString()};
    TDMSys *y = &m_sys;

    add(withRestart(m.custom(QStringLiteral("C_UseServiceTime"), QStringLiteral("启用服务器时间"), SettingKind::Check,
                             [y] { return y->GetUseServiceTime(); }, [y](const QVariant &v) { y->SetUseServiceTime(v.toBool()); })));
    add(m.custom(QStringLiteral("C_LessLastSysteTime"), QStringLiteral("当系统时间小于最后使用时间时,是否退出本系统."),
                 SettingKind::Check, [y] { return y->GetLessLastSysteTime() == 1; },
                 [y](const QVariant &v) { y->SetLessLastSysteTime(v.toBool() ? 1 : 0); }));
    add(m.runCheck(QStringLiteral("C_AutoCheckLocalTimeDiff"), QStringLiteral("自动检查系统时间如果有问题给出提示"),
                   QStringLiteral("AutoCheckLocalTimeDiff"), RunBool::OneZero, QStringLiteral("1")));
    add(m.custom(QStringLiteral("dbchbEh_AutoDBBackUp"), QStringLiteral("自动备份数据  备份到"), SettingKind::Check,
                 [y] { return y->GetAutoBackUp() == 1; }, [y](const QVariant &v) { y->SetAutoBackUp(v.toBool() ? 1 : 0); }));
    add(withHint(m.custom(QStringLiteral("DBEh_DBBackUpPath"), QString(), SettingKind::Path,
                          [y] { return y->GetAutoBackUpPath(); }, [y](const QVariant &v) { y->SetAutoBackUpPath(v.toString()); }),
                 QStringLiteral("请选择备份的路径")));
    add(withRange(m.custom(QStringLiteral("DBNEh_AutoDBBackUpCount"), QStringLiteral("删除  天前的备份"), SettingKind::Int,
                           [y] { return y->GetAutoBackUpCount(); }, [y](const QVariant &v) { y->SetAutoBackUpCount(v.toInt()); }),
                  1, 100000));
    add(m.runCheck(QStringLiteral("CheckBox_BackupZip"), QStringLiteral("压缩备份"), QStringLiteral("BackupPackageZip"),
                   RunBool::OneZero, QStringLiteral("1")));

    m.group = QStringLiteral("前台收银");
    add(m.rowCheck(QStringLiteral("IsReadOnlyPrice"), QStringLiteral("前台收银时,不允许修改单价"), S::IsPriceReadOnly));
    add(m.rowCheck(QStringLiteral("IsAutoCalcAddCode"), QStringLiteral("前台收银时,自动计算【附加号】"), S::IsAutoCalcAddCode));
    add(m.rowCheck(QStringLiteral("C_IsValidateAddCodeExist"), QStringLiteral("前台收银时,是否禁止【附加号】重复"), S::IsValidateAddCodeExist));
    add(m.custom(QStringLiteral("SaleBillFirstFocus"), QStringLiteral("前台开单时,光标停留在【会员刷卡】"), SettingKind::Check,
                 [y] { return P::ReadInt(y->SystemProfile(), S::SaleBillFirstFocus) == 4; },
                 [y](const QVariant &v) { P::WriteInt(y->SystemProfile(), S::SaleBillFirstFocus, v.toBool() ? 4 : 2); }));
    add(m.rowCheck(QStringLiteral("C_IsAutoLoadSaleList"), QStringLiteral("前台收银时,自动刷新单据列表"), S::IsAutoLoadSaleList));
    add(m.rowCheck(QStringLiteral("C_NeedVerifyAfterChangeARMoney"), QStringLiteral("前台收银,修改折扣或优惠后,是否需验证"),
                   S::NeedVerifyAfterChangeARMoney));
    add(m.runCheck(QStringLiteral("C_NeedVerifyAfterChangeARMoney_2"), QStringLiteral("如果是四舍五入忽略不验证"),
                   QStringLiteral("NVACARM_2"), RunBool::MinusOne, QStringLiteral("0")));
    add(m.rowCheck(QStringLiteral("C_AutoOpenCashdrawerOnAccount"), QStringLiteral("前台结算时,是否自动打开钱箱"), S::AutoOpenCashdrawerOnAccount));
    add(withHint(m.rowCheck(QStringLiteral("C_NewSalePurviewEnabled"), QStringLiteral("使【前台收银(新方式)】的权限管理有效"),
                            S::NewSalePurviewEnabled),
                 QStringLiteral("否则，享有与【前台收限】相同的权限")));
    add(m.rowCheck(QStringLiteral("C_IsOnlySwipeCardOfSale"), QStringLiteral("前台收银时,会员只能刷卡消费"), S::IsOnlySwipeCardOfSale));
    add(m.rowCheck(QStringLiteral("C_SaleBillDateIsReadOnly"), QStringLiteral("设置前台收银的单据日期为只读"), S::SaleBillDateIsReadOnly));
    add(m.custom(QStringLiteral("C_IsToDBCOfReadCard"), QStringLiteral("刷卡时,把卡号转换成半角"), SettingKind::Check,
                 [y] { return y->ReadIsToDBCOfReadCard(); }, [y](const QVariant &v) { y->SetIsToDBCOfReadCard(v.toBool()); }));
    add(m.rowCheck(QStringLiteral("C_MoneyTicketPayBeforeDiscount"), QStringLiteral("优惠券是否结算折扣前金额"), S::MoneyTicketPayBeforeDiscount));
    add(m.rowReal(QStringLiteral("C_RoundMiddleMoney"), QStringLiteral("前台收银时,自动抹零,  元以下抹零"), S::RoundMiddleMoney, 0, 1, 0.01, 3));
    add(m.rowCheck(QStringLiteral("C_AutoIntGreaterThanRound"), QStringLiteral("大于抹零金额时,是否自动进位"), S::AutoIntGreaterThanRound));
    add(m.rowCheck(QStringLiteral("C_ShowItemNote"), QStringLiteral("前台中是否显示项目备注录入结构"), S::ShowItemNote));
    add(m.runCheck(QStringLiteral("C_CanDirectInputGainEmployee"), QStringLiteral("前台收银(新)是否允许在消费项目直接录入员工编号"),
                   QStringLiteral("CanDirectInputGainEmployee"), RunBool::Words, QStringLiteral("false")));
    add(m.runCheck(QStringLiteral("C_AutoFormEmployeeGainParam"), QStringLiteral("前台收银(新)是否在选择员工后自动套提成业绩参数"),
                   QStringLiteral("AutoFormEmployeeGainParam"), RunBool::Words, QStringLiteral("true")));
    add(m.runCheck(QStringLiteral("CheckBox_IsEmplOnlyInItemGainEmplSet"), QStringLiteral("前台收银(新)项目提成员工集中相同员工只出现一次"),
                   QStringLiteral("IsEmplOnlyInItemGainEmplSet"), RunBool::Words, QStringLiteral("true")));
    add(m.rowChoice(QStringLiteral("RadioGroup_SaleBillCheckCardPwdMode"), QStringLiteral("前台收银检验会员卡密码的时机"),
                    MemberSettings::SaleBillCheckCardPwdMode,
                    {{QStringLiteral("账单结算之前"), 1}, {QStringLiteral("会员刷卡之后"), 2}}, 1, SettingKind::Radio));
    m.group = QStringLiteral("前台收银默认折扣");
    add(m.rowReal(QStringLiteral("DBNEh_WomanDiscount"), QStringLiteral("散客女："), S::WomanDiscount, 0, 1, 0.01));
    add(m.rowReal(QStringLiteral("DBNEh_ManDiscount"), QStringLiteral("散客男："), S::ManDiscount, 0, 1, 0.01));
    m.group = QStringLiteral("前台收银");
    {
        SettingField f = m.rowChoice(QStringLiteral("C_CurPriceCate"), QStringLiteral("选择当前价格种类："), S::CurPriceCate, {}, 1);
        const QStringList names = m_services.PriceCategories ? m_services.PriceCategories() : QStringList();
        f.choices = numbered(names, 1);
        add(f);
    }
    add(m.rowCheck(QStringLiteral("C_SaleBillCanChangePriceCate"), QStringLiteral("在前台收银(新方式)内是否能切换当前价格种类"),
                   S::SaleBillCanChangePriceCate));
    add(m.rowCheck(QStringLiteral("C_CanShowGainParamSaleBill"), QStringLiteral("前台收银中,是否显示员工的项目提成和业绩"), S::CanShowGainParam));
    add(m.rowCheck(QStringLiteral("C_AutoShowConsumeItemInput"), QStringLiteral("开单后,是否自动弹出消费项目输入窗口"), S::AutoShowConsumeItemInput));
    add(m.rowChoice(QStringLiteral("C_ConsumeItemInputKV"), QStringLiteral("消费项目输入窗口弹出的快捷键："), S::ConsumeItemInputKV,
                    {{QStringLiteral("无"), 0}, {QStringLiteral("小键盘\"-\""), 109}}, 0));
    add(m.custom(QStringLiteral("C_WorkdayBeginTime"), QStringLiteral("营业日开始时间"), SettingKind::Time,
                 [y] { return P::ReadTime(y->SystemProfile(), S::WorkdayBeginTime); },
                 [y](const QVariant &v) { P::WriteTime(y->SystemProfile(), S::WorkdayBeginTime, v.toTime()); }));
    add(m.rowChoice(QStringLiteral("C_BillDateCalcMode"), QStringLiteral("与零点之间的单据算在"), S::BillDateCalcMode,
                    {{QStringLiteral("前一日"), 1}, {QStringLiteral("后一日"), 2}}, 1));
    add(m.rowCheck(QStringLiteral("C_BuyerTelReadOnly"), QStringLiteral("前台收银中,顾客的电话号码是否只读"), S::BuyerTelReadOnly));
    add(m.rowCheck(QStringLiteral("C_Business_Day_AutoUpLoad"), QStringLiteral("经营状况自动上传"), BusinessSettings::AutoUpLoad));
    add(m.runCheck(QStringLiteral("C_ItemTurnover_Upload"), QStringLiteral("日项目销售汇总自动上传"),
                   QStringLiteral("AutoUploadItemTurnoverToSvr"), RunBool::MinusOne, QStringLiteral("false")));
    add(m.custom(QStringLiteral("C_IsOnlyBackOutTodayBill"), QStringLiteral("是否只能作废当天的单据"), SettingKind::Check,
                 [y] { return y->GetIsOnlyBackOutTodayBill(); }, [y](const QVariant &v) { y->SetIsOnlyBackOutTodayBill(v.toBool()); }));
    add(m.rowChoice(QStringLiteral("C_SaleBillStartItemMode"), QStringLiteral("打开前台收银时,初始界面类型："), S::SaleBillStartItemMode,
                    {{QStringLiteral("服务项目"), 1}, {QStringLiteral("产品销售"), 2}}, 1));
    add(m.rowCheck(QStringLiteral("C_AfterAccountAutoLoad"), QStringLiteral("前台结算后,是否重新加载账单"), S::AfterAccountAutoLoad));
    add(m.rowCheck(QStringLiteral("C_AfterAccountAutoNew"), QStringLiteral("前台结算后,是否自动开单"), S::AfterAccountAutoNew));
    add(m.rowCheck(QStringLiteral("C_SaleBillCardNONewPOS"), QStringLiteral("前台会员刷卡的位置,是否提前"), S::SaleBillCardNONewPOS));
    add(m.rowCheck(QStringLiteral("C_SaleEntryShowOrgPrice"), QStringLiteral("前台(新收银)消费项目是否显示原价"), S::SaleEntryShowOrgPrice));
    add(m.rowCheck(QStringLiteral("C_MemberPriceCanDiscount"), QStringLiteral("使用会员价(或会员折扣价)时是否可以再进行打折"), S::MemberPriceCanDiscount));
    add(m.rowCheck(QStringLiteral("C_AfterSaveBillQueryNowPay"), QStringLiteral("前台保存账单后是否询问立即结算"), S::AfterSaveBillQueryNowPay));
    add(withRestart(m.runCheck(QStringLiteral("CheckBox_ShowOldOpenBill"), QStringLiteral("前台管理是否显示老收银方式"),
                               QStringLiteral("ShowOldOpenBill"), RunBool::OneZero, QStringLiteral("1"))));
    add(withRestart(m.runCheck(QStringLiteral("CheckBox_OnlyMainFacePopupMsg"), QStringLiteral("是否仅在主界面才弹出服务端通知信息"),
                               QStringLiteral("OnlyMainFacePopupMsg"), RunBool::OneZero, QStringLiteral("1"))));

    m.group = QStringLiteral("短信与微信");
    add(m.rowChoice(QStringLiteral("C_AfterAccountSMS_SendMode"), QStringLiteral("结算后短信发送模式"), S::AfterAccountSMS_SendMode,
                    numbered({QStringLiteral("不发送"), QStringLiteral("立即发送"), QStringLiteral("发送前提示"),
                              QStringLiteral("发送前显示短信内容")}),
                    0));
    add(m.custom(QStringLiteral("C_BossMobilePhone"), QStringLiteral("老板接收短信的电话"), SettingKind::Text,
                 [y] { return y->GetBossMobilePhone(); }, [y](const QVariant &v) { y->SetBossMobilePhone(v.toString()); }));
    add(withHint(m.custom(QStringLiteral("Edit_SMSTogetherSign"), QStringLiteral("发送短信统一签名"), SettingKind::Text,
                          [y] { return y->GetSMSTogetherSign(); }, [y](const QVariant &v) { y->SetSMSTogetherSign(v.toString()); }),
                 QStringLiteral("2至6个字，不含括号")));
    add(withHint(m.runText(QStringLiteral("Edit_SendSaleSMSLimitMinMoney"), QStringLiteral("收银短信最小金额"),
                           QStringLiteral("SendSaleSMSLimitMinMoney"), QStringLiteral("0")),
                 QStringLiteral("当金额卡上的消费金额小于在此设置的值将不会发送收银短信")));
    add(m.runCheck(QStringLiteral("C_CardCashConsumeSendSMS"), QStringLiteral("会员卡用现金消费是否发短信"),
                   QStringLiteral("CardCashConsumeSendSMS"), RunBool::OneZero, QStringLiteral("0")));
    add(m.runCheck(QStringLiteral("C_AfterSaleBillSendWeiXin"), QStringLiteral("是否将结算信息发到会员的微信上"),
                   QStringLiteral("AfterSaleBillSendWeiXin"), RunBool::OneZero, QStringLiteral("0")));
    add(m.button(QStringLiteral("btnSaleSMSContentEdit"), QStringLiteral("编辑收银短信内容")));
    add(m.button(QStringLiteral("Btn_ProtectPwd"), QStringLiteral("短信密码保护")));
}

void TRuntimeParamModel::addStaffPages()
{
    namespace E = EmployeeSettings;
    namespace S = SaleSettings;
    Maker m{m_sys, m_common, PageStaff, QString()};
    TDMSys *y = &m_sys;

    m.group = QStringLiteral("计算项目提成分类");
    {
        SettingField f = m.custom(QStringLiteral("C_CalcItemGainType"), QStringLiteral("计算项目提成分类"), SettingKind::Radio,
                                  [y] { return y->SystemProfile().GetValue(E::CalcItemGainType.id).trimmed() == QLatin1String("1") ? 1 : 0; },
                                  [y](const QVariant &v) { P::WriteInt(y->SystemProfile(), E::CalcItemGainType, v.toInt()); });
        f.choices = {{QStringLiteral("1、按提成参数分别计算提成"), 0}, {QStringLiteral("2、按提成参数所占的等份计算提成"), 1}};
        add(f);
    }
    m.group = QStringLiteral("提成");
    add(m.custom(QStringLiteral("C_UseItemOperateOrgRate"), QStringLiteral("是否使用项目操作的原始操作率"), SettingKind::Check,
                 [y] { return y->GetUseItemOperateOrgRate(); }, [y](const QVariant &v) { y->SetUseItemOperateOrgRate(v.toBool()); }));
    add(m.rowCheck(QStringLiteral("C_FixGainInBeforeCost"), QStringLiteral("固定提成是否在成本前提"), S::FixGainInBeforeCost));
    add(m.custom(QStringLiteral("C_BeforeCostGainInCost"), QStringLiteral("成本前提成金额记入成本"), SettingKind::Check,
                 [y] { return y->GetBeforeCostGainInCost(); }, [y](const QVariant &v) { y->SetBeforeCostGainInCost(v.toBool()); }));
    add(m.custom(QStringLiteral("C_DistMember"), QStringLiteral("员工提成时,是否区分划卡与非划卡"), SettingKind::Check,
                 [y] { return y->GetDistMember(); }, [y](const QVariant &v) { y->SetDistMember(v.toBool()); }));
    add(m.custom(QStringLiteral("C_DistCostMember"), QStringLiteral("员工提成时,成本是否区分划卡与非划卡"), SettingKind::Check,
                 [y] { return y->ReadDistCostMember(); }, [y](const QVariant &v) { y->SetDistCostMember(v.toBool()); }));
    add(m.custom(QStringLiteral("C_DistCardType"), QStringLiteral("项目提成(或业绩)划卡是否区分卡类型"), SettingKind::Check,
                 [y] { return y->GetDistCardType(); }, [y](const QVariant &v) { y->SetDistCardType(v.toBool()); }));
    add(m.custom(QStringLiteral("C_HasDefaultSetting"), QStringLiteral("员工提成设置里,用【缺省提成设置】的方式,统一设置提成参数"),
                 SettingKind::Check, [y] { return y->GetHasDefaultSetting(); },
                 [y](const QVariant &v) { y->SetHasDefaultSetting(v.toBool()); }));
    add(m.rowCheck(QStringLiteral("C_DistSpecify"), QStringLiteral("员工业绩分段提成,是否区分指定客"), E::DistSpecify));
    add(m.rowCheck(QStringLiteral("C_TurnoverGain_Every"), QStringLiteral("员工业绩分段提成,是否逐段计算"), E::TurnoverGain_Every));
    add(m.rowCheck(QStringLiteral("C_TurnoverGain_ItemKind"), QStringLiteral("员工业绩分段提成,是否区分项目类别进行计算"), E::TurnoverGain_ItemKind));
    add(m.rowCheck(QStringLiteral("C_DistBillKind"), QStringLiteral("员工业绩分段提成,是否区分划卡与非划卡"), E::DistBillKind));
    add(m.rowCheck(QStringLiteral("C_TurnoverGain_ItemKind_Section"), QStringLiteral("项目类别,是否单独设置分段"), E::TurnoverGain_ItemKind_Section));
    add(m.rowCheck(QStringLiteral("C_TurnoverGainCalcCardTurnover"), QStringLiteral("员工业绩分段提成，是否将卡业绩纳入计算"),
                   E::TurnoverGainCalcCardTurnover));
    add(m.rowCheck(QStringLiteral("C_DistProductItemGain"), QStringLiteral("工资项目提成中,是否区分产品销售提成"), E::DistProductItemGain));
    add(m.rowCheck(QStringLiteral("C_CopyItemOptRateToPersTurnoverRate"), QStringLiteral("新收银方式,是否将项目操作率作为员工项目业绩率"),
                   S::CopyItemOptRateToPersTurnoverRate));
    add(m.rowCheck(QStringLiteral("C_IsItemCostCalcTurnover"), QStringLiteral("项目成本参与计算业绩"), S::IsItemCostCalcTurnover));
    add(m.rowCheck(QStringLiteral("C_BeforeCostCalcGainFactor"), QStringLiteral("提成系数作用于扣成本之前"), S::BeforeCostCalcGainFactor));
    add(m.rowCheck(QStringLiteral("C_MemberCardGainCanChangeTurnover"), QStringLiteral("员工办卡或充值提成设置时可以更改业绩"),
                   S::MemberCardGainCanChangeTurnover));
    add(m.runCheck(QStringLiteral("CheckBox_SaleBill_FCRNAllGainParam"), QStringLiteral("前台收银刷卡后是否重新套用之前已设置的提成参数"),
                   QStringLiteral("SaleBill_FCRNAllGainParam"), RunBool::Words, QStringLiteral("false")));
    add(m.runCheck(QStringLiteral("CheckBox_CanSelectEmployeeRoleMemory"), QStringLiteral("前台收银项目角色选择提成员工是否自动记忆"),
                   QStringLiteral("SaleBill_CanSelectEmplRoleMem"), RunBool::Words, QStringLiteral("false")));
    add(m.rowCheck(QStringLiteral("C_AutoUploadEmployeeItemTurnoverToSvr"), QStringLiteral("是否自动上传员工项目业绩到服务器"),
                   E::AutoUploadEmpItemTurnover));
    add(withRestart(m.runCheck(QStringLiteral("C_AutoUploadEmployeeClassifyTurnoverToSvr"), QStringLiteral("是否自动上传员工综合业绩到服务器"),
                               QStringLiteral("AutoUploadECTurnoverToSvr"), RunBool::Words, QStringLiteral("false"))));

    m.group = QStringLiteral("业绩计算模式");
    add(m.rowChoice(QStringLiteral("C_TurnoverCalcMode"), QStringLiteral("业绩计算模式"), E::TurnoverCalcMode,
                    numbered({QStringLiteral("模式1"), QStringLiteral("模式2"), QStringLiteral("模式3"), QStringLiteral("模式4")}, 1), 1));
    add(m.label(QStringLiteral("Label_Mode1"), QStringLiteral("模式1：依据分段设置特性分别单独计算总业绩，然后根据业绩额统一计算提成额。")));
    add(m.label(QStringLiteral("Label_Mode2"), QStringLiteral("模式2：所有项目计算一个总业绩，然后依据分段设置提成特性逐项目计算提成额。")));
    add(m.label(QStringLiteral("Label_Mode3"), QStringLiteral("模式3：服务项目、产品项目分别计算一个总业绩，然后依据分段设置提成特性逐项目计算提成额。")));
    add(m.label(QStringLiteral("Label_Mode4"), QStringLiteral("模式4：项目(统计)类别分别计算一个总业绩，然后依据分段设置提成特性逐项目计算提成额，这个参数在区分项目类别的情况下才能起作用。")));

    m.group = QStringLiteral("项目(产品)提成相关计算基础金额模式");
    const QString after = QStringLiteral("项目(产品)折后额"), before = QStringLiteral("项目(产品)折前额");
    add(m.rowChoice(QStringLiteral("C_GainBaseMoneyMode"), QStringLiteral("提成计算基础金额模式"), E::GainBaseMoneyMode,
                    {{after, 1}, {before, 2}, {QStringLiteral("业绩额"), 5}}, 1));
    add(m.rowChoice(QStringLiteral("C_CostBaseMoneyMode"), QStringLiteral("成本计算基础金额模式"), E::CostBaseMoneyMode, {{after, 1}, {before, 2}}, 1));
    add(m.rowChoice(QStringLiteral("C_TurnoverBaseMoneyMode"), QStringLiteral("业绩计算基础金额模式"), E::TurnoverBaseMoneyMode,
                    {{after, 1}, {before, 2}}, 1));

    m.group = QStringLiteral("派工相关参数");
    add(m.runCheck(QStringLiteral("C_SaleBillArrangeItemEnabled"), QStringLiteral("在前台收银(新方式)中启用派工功能"),
                   QStringLiteral("Arrange_SBAIEnabled"), RunBool::MinusOne, QStringLiteral("false")));
    add(m.runCheck(QStringLiteral("C_AfterPayBillAllArrangeComplete"), QStringLiteral("账单结算完成后是否自动关闭所有相关派工"),
                   QStringLiteral("Arrange_APBAAComplete"), RunBool::MinusOne, QStringLiteral("false")));
    add(m.runCheck(QStringLiteral("C_SaleBillRefreshHandCardEnabled"), QStringLiteral("在前台收银(新方式)是否显示刷手牌按钮"),
                   QStringLiteral("SaleBillRefreshHandCardEnabled"), RunBool::Words, QStringLiteral("false")));

    // Attendance.
    m.page = PageAttendance;
    m.group.clear();
    add(withRestart(m.custom(QStringLiteral("C_CanNewAttendance"), QStringLiteral("考勤新方式"), SettingKind::Check,
                             [y] { return y->GetCanNewAttendance(); }, [y](const QVariant &v) { y->SetCanNewAttendance(v.toBool()); })));
    add(withRange(m.custom(QStringLiteral("C_BeforeMinuteCount"), QStringLiteral("提前  分钟开始考勤"), SettingKind::Int,
                           [y] { return y->GetBeforeMinuteCount(); }, [y](const QVariant &v) { y->SetBeforeMinuteCount(v.toInt()); }),
                  0, 1440));
    add(withRange(m.custom(QStringLiteral("C_AfterMinuteCount"), QStringLiteral("推迟  分钟结束考勤"), SettingKind::Int,
                           [y] { return y->GetAfterMinuteCount(); }, [y](const QVariant &v) { y->SetAfterMinuteCount(v.toInt()); }),
                  0, 1440));
}

void TRuntimeParamModel::addMemberPages()
{
    namespace M = MemberSettings;
    Maker m{m_sys, m_common, PageMember, QString()};
    TDMSys *y = &m_sys;
    Tdm_Common *c = &m_common;

    m.group = QStringLiteral("会员卡");
    {
        SettingField f = m.rowText(QStringLiteral("C_MemberCardDefaultPassword"), QStringLiteral("会员卡的默认密码："), M::MemberCardDefaultPassword);
        add(f);
    }
    // The shared password is kept as a hash: the form can replace or clear
    // it, never show it.
    add(m.custom(
        QStringLiteral("DBEditEh_CardCommonPassword"), QStringLiteral("卡公共密码"), SettingKind::Secret,
        [c] { return secretValue(!c->GetRunParam(QStringLiteral("CardCommonPassword"), QString()).trimmed().isEmpty()); },
        [c](const QVariant &v) {
            const QString action = secretAction(v);
            if (action == kReplace)
                c->SetRunParam(QStringLiteral("CardCommonPassword"), QString(), TDMSys::MakePasswordHash(secretText(v)));
            else if (action == kClear)
                c->SetRunParam(QStringLiteral("CardCommonPassword"), QString(), QString());
        }));
    add(m.custom(QStringLiteral("C_CardEmpGainType"), QStringLiteral("办卡时,员工提成默认类型："), SettingKind::Choice,
                 [y] { return y->GetDefCardEmpGainType(); }, [y](const QVariant &v) { y->SetDefCardEmpGainType(v.toInt()); }));
    m_fields.last().choices = {{QStringLiteral("办卡提成"), 1}, {QStringLiteral("充值提成"), 2}};
    m_fields.last().unlistedSaves = 1;
    add(m.rowCheck(QStringLiteral("C_CreateCardGainBaseOnlyFaceValue"), QStringLiteral("办卡提成基数只能为卡面值"),
                   EmployeeSettings::CreateCardGainBaseOFV));
    add(m.rowReal(QStringLiteral("C_CentExchangeIntegral"), QStringLiteral("积分换算率：  积分＝"), SaleSettings::CentExchangeIntegral,
                  0, 1e9, 1));
    {
        SettingField f = m.rowReal(QStringLiteral("C_CentExchangeMoney"), QStringLiteral("元"), SaleSettings::CentExchangeMoney, 0, 1e9, 1);
        f.read = [y] {
            const double money = P::ReadReal(y->SystemProfile(), SaleSettings::CentExchangeMoney);
            return money != 0 ? money : P::ReadReal(y->SystemProfile(), SaleSettings::CentExchangeRate);
        };
        add(f);
    }
    add(m.rowCheck(QStringLiteral("C_NeedVerifyMemberCredit"), QStringLiteral("会员挂账还款功能,只有管理员才能使用"), M::NeedVerifyMemberCredit));
    add(m.rowCheck(QStringLiteral("C_NeedCardPSWSafe"), QStringLiteral("是否需要设置会员卡密码保护"), M::NeedCardPSWSafe));
    add(m.rowCheck(QStringLiteral("C_NeedVerifyCardPwdOfAccount"), QStringLiteral("会员卡结算时,是否需要验证会员卡密码"), M::NeedVerifyCardPwdOfAccount));
    add(m.rowCheck(QStringLiteral("C_NeedAdminPSWForModifyCardType"), QStringLiteral("会员卡类型修改后,是否需要管理员密码验证"),
                   M::NeedAdminPSWForModifyCardType));
    const QList<QPair<QString, int>> timeShow{{QStringLiteral("不显示"), 0}, {QStringLiteral("仅显示本次消费项目"), 1},
                                             {QStringLiteral("全部显示"), 2}};
    for (const auto &[name, caption, setting] :
         {std::tuple{QStringLiteral("C_PublicCardSurplusTimeShowModeForSalePrint"), QStringLiteral("剩余次数的显示方式(\n套餐卡的小票打印)："),
                     M::PCardTimeShowModeAfterSale},
          std::tuple{QStringLiteral("C_PublicCardSurplusTimeShowModeForSaleSMS"), QStringLiteral("剩余次数的显示方式(\n套餐卡消费发送短信)："),
                     M::PCardTimeShowModeForSaleSMS}}) {
        add(m.rowChoice(name, caption, setting, timeShow, 0));
    }
    const QStringList printModes{QStringLiteral("不打印"), QStringLiteral("打印前提示"), QStringLiteral("打印预览"), QStringLiteral("直接打印")};
    add(m.custom(QStringLiteral("C_Card_WithdrawalPrintMode"), QStringLiteral("会员卡取款,打印小票方式："), SettingKind::Choice,
                 [y] { return y->ReadCardWithdrawalPrintMode(); }, [y](const QVariant &v) { y->SetCardWithdrawalPrintMode(v.toInt()); }));
    m_fields.last().choices = numbered(printModes);

    m.group = QStringLiteral("存款");
    add(m.rowChoice(QStringLiteral("C_SaveMoneySendSMSMode"), QStringLiteral("会员卡存款,短信发送方式："), M::SaveMoneySendSMSMode,
                    numbered({QStringLiteral("不发送"), QStringLiteral("显示发送界面"), QStringLiteral("自动发送"),
                              QStringLiteral("自动发送(返回信息)")}),
                    0));
    add(m.custom(QStringLiteral("C_MemberSaveMoneyPrintMode"), QStringLiteral("会员卡存款,打印小票方式："), SettingKind::Choice,
                 [y] { return y->ReadMemberSaveMoneyPrintMode(); }, [y](const QVariant &v) { y->SetMemberSaveMoneyPrintMode(v.toInt()); }));
    m_fields.last().choices = numbered(printModes);
    add(m.rowCheck(QStringLiteral("C_CanGiveJFForMemberCardSaveMoney"), QStringLiteral("金额、套餐卡在办卡和充值时是否可以送积分"),
                   M::CanGiveJFForMemberCardSaveMoney));
    add(m.rowCheck(QStringLiteral("C_NeedVerifyCardPwdOfSaveMoney"), QStringLiteral("会员卡存款,是否需要验证会员卡密码"), M::NeedVerifyCardPwdOfSaveMoney));
    add(m.runCheck(QStringLiteral("C_AfterFundCardSendWeiXin"), QStringLiteral("是否将充值信息发到会员的微信上"),
                   QStringLiteral("AfterFundCardSendWeiXin"), RunBool::MinusOne, QStringLiteral("false")));

    m.group = QStringLiteral("会员卡");
    add(withRestart(m.rowCheck(QStringLiteral("C_CanCardOperateClientAffirm"), QStringLiteral("是否开启会员卡操作结果客户端确认功能"),
                               M::CanCardOperateClientAffirm)));
    add(m.rowCheck(QStringLiteral("C_AutoDeductServiceCharge"), QStringLiteral("是否在打开软件后提示操作收取会员卡服务费"), M::AutoDeductServiceCharge));
    add(m.rowCheck(QStringLiteral("C_MemberCardAtTermCanUse"), QStringLiteral("会员卡到期后是否能继续用于消费"), M::MemberCardAtTermCanUse));
    add(m.rowCheck(QStringLiteral("C_CreateCardCanChangeMemberCode"), QStringLiteral("是否能更改会员编号"), M::CreateCardCanChangeMemberCode));
    add(m.rowCheck(QStringLiteral("C_AvailableCardOnlyShowMoneyBalance"), QStringLiteral("前台刷套餐卡显示的金额仅为卡金部分"),
                   M::AvailableCardOnlyShowMoneyBalance));
    const auto run = [&](const char *name, const char *caption, const char *param, const char *def) {
        add(m.runCheck(QString::fromUtf8(name), QString::fromUtf8(caption), QString::fromUtf8(param), RunBool::MinusOne,
                       QString::fromUtf8(def)));
    };
    run("CheckBox_EnabledAvailableCardNewStyle", "启用套餐卡新特性(“购买套餐”“附加金额账户”)", "EnableACNewStyle", "false");
    run("CheckBox_CardPresentAccountPayBeforeDiscountMoney", "前台混合结算时套餐卡赠送账户结算折前金额", "CardPAPayBDMoney", "true");
    run("CheckBox_EnableMemberCardQRCode", "前台收银启用电子会员卡二维码扫描", "EnableMemberCardQRCode", "false");
    run("CheckBox_ScanQRCodeDonotCheckPwd", "扫描电子会员卡之后结账时不需检验卡密码", "ScanQRCodeDonotCheckPwd", "false");
    run("CheckBox_CanUseDisLocalShopETicket", "是否可以使用非本店的电子优惠券", "CanUseDisLocalShopETicket", "false");
    run("CheckBox_CanCheckPayAfterBalanceGreaterMemberCredit", "用卡金结算时是否限制结后余额不能少于会员挂账额",
        "CanCheckPABalanceGreaterMC", "false");
    run("CheckBox_SwingMasterCardCanSelectChildCard", "前台收银刷主卡时是否能够选择子卡", "SwingMCardCanSelectChildCard", "false");
    run("CheckBox_SwingMasterCardSelectChildCardHasMasterCard", "选择子卡时是否也列出主卡", "SwingMCardSelectChildCardHasMC", "true");
    run("CheckBox_CanFindCardNoByMobile", "前台收银输入的卡号如果没找到是否又在手机号码中找", "CanFindCardNoByMobile", "false");
    run("CheckBox_SaleBill_SwingCardShowMemberImage", "前台收银刷卡后如果会员有照片则弹出照片", "SwingCardShowMemberImage", "false");
    run("CheckBox_CardFundCanRealMoneyAccountMoneyNotTheSame", "会员卡存款时允许存款实收和账户金额不同", "CardFundCanRMoneyAMoneyNTS", "true");

    m.group = QStringLiteral("发送给会员的微信消息后面的附言");
    // Written only by its own button.
    add(m.custom(QStringLiteral("Memo_WeiXinMsgRemark"), QString(), SettingKind::Memo,
                 [c] { return c->GetRunParam(QStringLiteral("WeiXinMsgRemark"), QString()); }, {}));
    add(m.button(QStringLiteral("Btn_WeiXinMsgRemark"), QStringLiteral("修改")));

    m.group = QStringLiteral("刷卡");
    const auto ini = [&](const char *name, const char *caption, SettingKind kind, std::function<QVariant()> read,
                         std::function<void(const QVariant &)> write) {
        add(withRestart(m.custom(QString::fromUtf8(name), QString::fromUtf8(caption), kind, std::move(read), std::move(write))));
    };
    // With the RCPV11 printer reading cards on its own RF module the reader is that module.
    ini("C_CardDeviceType", "刷卡设备类型", SettingKind::Choice,
        [y] { return VisualCardSettings::GetDevice(*y) == 2 && VisualCardSettings::GetUseRfidCard(*y) ? 5 : y->GetCardDeviceType(); },
        [y](const QVariant &v) { y->SetCardDeviceType(v.toInt()); });
    m_fields.last().choices = numbered({QStringLiteral("无设备"), QStringLiteral("HY14s"), QStringLiteral("磁卡机"), QStringLiteral("HCE-201"),
                                        QStringLiteral("WSR-M1"), QStringLiteral("荣大IC卡-M1"), QStringLiteral("YP-330U-M1")});
    ini("C_ComPortIndex", "COM端口", SettingKind::Choice, [y] { return y->GetComPortIndex(); },
        [y](const QVariant &v) { y->SetComPortIndex(v.toInt()); });
    m_fields.last().choices = numbered(comPorts(10), 1);
    m_fields.last().unlistedSaves = 1;
    ini("C_ComBaudRate", "波特率", SettingKind::Int, [y] { return y->GetComBaudRate(); }, [y](const QVariant &v) { y->SetComBaudRate(v.toInt()); });
    m_fields.last().minimum = 1;
    ini("C_ComDataBits", "数据位", SettingKind::Int, [y] { return y->GetComDataBits(); }, [y](const QVariant &v) { y->SetComDataBits(v.toInt()); });
    m_fields.last().minimum = 1;
    ini("C_ComStopBits", "停止位", SettingKind::Int, [y] { return y->GetComStopBits(); }, [y](const QVariant &v) { y->SetComStopBits(v.toInt()); });
    m_fields.last().minimum = 1;
    ini("C_CardType", "IC卡类型", SettingKind::Choice, [y] { return y->GetCardType(); }, [y](const QVariant &v) { y->SetCardType(v.toInt()); });
    m_fields.last().choices = numbered({QStringLiteral("未知卡类型"), QStringLiteral("CPU"), QStringLiteral("4442_4443"),
                                        QStringLiteral("4418_4428"), QStringLiteral("AT24C")});
    m_fields.last().unlistedSaves = 2;
    m_fields.last().alwaysDisabled = true;
    // The card keys are write-only: typed as hexadecimal pairs, stored
    // scrambled in secrets.ini, never shown again.
    ini("C_ICCardWritePwd", "IC卡写卡密码", SettingKind::Secret, [y] { return secretValue(!y->GetICCardWritePwd().isEmpty()); },
        [y](const QVariant &v) {
            if (secretAction(v) != kKeep)
                y->StoreTypedICCardWritePwd(secretAction(v) == kReplace ? secretText(v) : QString());
        });
    ini("C_ICCardOldPwd", "IC卡旧密码", SettingKind::Secret, [y] { return secretValue(!y->GetICCardOldPwd().isEmpty()); },
        [y](const QVariant &v) {
            if (secretAction(v) != kKeep)
                y->StoreTypedICCardOldPwd(secretAction(v) == kReplace ? secretText(v) : QString());
        });
    ini("C_EnterAfterMag", "磁卡刷卡后自动回车", SettingKind::Check, [y] { return y->GetEnterAfterMag(); },
        [y](const QVariant &v) { y->SetEnterAfterMag(v.toBool()); });
    ini("C_CardPwdProtect", "IC卡刷卡后,是否不用检验密码", SettingKind::Check, [y] { return y->GetCardPwdProtect(); },
        [y](const QVariant &v) { y->SetCardPwdProtect(v.toBool()); });
    ini("C_CanCardMulitMake", "相同卡号能进行多次制卡", SettingKind::Check, [y] { return y->GetCardCanMultiMake(); },
        [y](const QVariant &v) { y->SetCardCanMultiMake(v.toBool()); });

    // Fingerprints.
    m.page = PageEnroll;
    m.group.clear();
    add(withRestart(m.custom(QStringLiteral("C_EnrollEnabled"), QStringLiteral("使用指纹识别功能"), SettingKind::Check,
                             [y] { return y->GetEnrollEnabled(); }, [y](const QVariant &v) { y->SetEnrollEnabled(v.toBool()); })));
    add(m.rowCheck(QStringLiteral("C_IsAutoMakeCardNOOfMemberEnroll"), QStringLiteral("已经登记指纹的会员,在办卡时,是否使用系统默认的卡号"),
                   M::IsAutoMakeCardNOOfMemberEnroll));
    add(m.rowCheck(QStringLiteral("C_NeedVerifyCardPwdOfMemberEnroll"),
                   QStringLiteral("会员通过指纹选择会员卡后,在进行消费或相关操作时,是否需要验证卡密码"), M::NeedVerifyCardPwdOfMemberEnroll));
}

void TRuntimeParamModel::addOtherPages()
{
    namespace S = SaleSettings;
    namespace T = MaterialSettings;
    Maker m{m_sys, m_common, PagePrint, QString()};
    TDMSys *y = &m_sys;
    Tdm_Common *c = &m_common;

    // Receipts.
    add(m.rowCheck(QStringLiteral("C_CanPrintSaleForNoAccount"), QStringLiteral("前台打印小票时,是否允许打印未结算的单据"), S::CanPrintSaleForNoAccount));
    add(m.rowChoice(QStringLiteral("C_AfterAccountPrint"), QStringLiteral("前台收银结算后,打印小票："), S::AfterAccountPrint,
                    numbered({QStringLiteral("打印前提示"), QStringLiteral("直接打印"), QStringLiteral("不打印")}), 0));
    m.group = QStringLiteral("前台收银小票页面设置");
    add(m.rowChoice(QStringLiteral("C_SaleBill_DefaultPrintFMT"), QStringLiteral("收银小票打印格式："), S::SaleBill_DefaultPrintFMT,
                    numbered({QStringLiteral("旧打印格式"), QStringLiteral("58mm打印格式一"), QStringLiteral("60mm打印格式"),
                              QStringLiteral("58mm打印格式二"), QStringLiteral("80MM打印格式")}),
                    1));
    add(withRange(m.rowInt(QStringLiteral("C_SalePrintCopies"), QStringLiteral("打印份数："), S::SalePrintCopies), 0, 100));
    add(withRange(m.rowInt(QStringLiteral("C_SaleBill_NullRow"), QStringLiteral("打印后走纸：  行"), S::SaleBill_NullRow), 0, 100));
    add(m.rowText(QStringLiteral("C_PrintSaleFooterText"), QStringLiteral("页脚："), S::PrintSaleFooterText, 100));
    m.group = QStringLiteral("纸张大小");
    add(m.rowReal(QStringLiteral("C_SaleBill_Width"), QStringLiteral("宽度：(cm)"), S::SaleBill_Width, 0.01, 100, 0.1));
    m.group = QStringLiteral("边距");
    add(m.rowReal(QStringLiteral("C_SaleBill_LeftMargin"), QStringLiteral("左：(cm)"), S::SaleBill_LeftMargin, 0.01, 100, 0.1));
    add(m.rowReal(QStringLiteral("C_SaleBill_RightMargin"), QStringLiteral("右：(cm)"), S::SaleBill_RightMargin, 0.01, 100, 0.1));
    add(m.rowReal(QStringLiteral("C_SaleBill_TopMargin"), QStringLiteral("上：(cm)"), S::SaleBill_TopMargin, 0.01, 100, 0.1));
    add(m.rowReal(QStringLiteral("C_SaleBill_BottomMargin"), QStringLiteral("下：(cm)"), S::SaleBill_BottomMargin, 0.01, 100, 0.1));
    m.group = QStringLiteral("前台收银小票页面设置");
    add(m.button(QStringLiteral("btnSaleBillPrintDefault"), QStringLiteral("载入默认值")));
    m.group = QStringLiteral("收银小票");
    add(withHint(m.rowText(QStringLiteral("C_PrintSaleAssignerStr"), QStringLiteral("收银小票上标注指定客的字符"), S::PrintSaleAssignerStr, 6),
                 QStringLiteral("如：-指")));
    add(m.rowText(QStringLiteral("C_OpenCashdrawerCommand"), QStringLiteral("打开钱箱的指令："), S::OpenCashdrawerCommand));
    add(m.rowChoice(QStringLiteral("C_SalePrintPublicCardBalanceType"), QStringLiteral("前台打印小票时,套餐卡余额显示类型："), S::SalePrintPCBType,
                    numbered({QStringLiteral("卡总余额"), QStringLiteral("卡金余额"), QStringLiteral("不显示余额")}), 0));
    add(m.rowCheck(QStringLiteral("C_SalePrintPCardTPMVisible"), QStringLiteral("前台打印小票时,是否显示套餐卡的计次结算额"), S::SalePrintPCardTPMVisible));
    add(m.rowCheck(QStringLiteral("C_SalePrintPCardTRMVisible"), QStringLiteral("前台打印小票时,是否显示套餐卡的计次实收额"), S::SalePrintPCardTRMVisible));
    add(m.rowCheck(QStringLiteral("C_PCardItemSalePrintMoney"), QStringLiteral("套餐卡的计次项目消费时,小票是否打印项目金额"), S::PCardItemSalePrintMoney));
    add(m.rowText(QStringLiteral("C_PrintSaleEmployeeTitle"), QStringLiteral("收银小票中,员工标题:"), S::PrintSaleEmployeeTitle, 10));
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
        add(m.rowCheck(QString::fromUtf8(name), QString::fromUtf8(caption), setting));
    m.group = QStringLiteral("会员卡充值小票页面设置");
    // The four margins are one run parameter, written by writeComposites.
    const char *marginNames[] = {"C_SaveMoneyBill_LeftMargin", "C_SaveMoneyBill_RightMargin", "C_SaveMoneyBill_TopMargin",
                                 "C_SaveMoneyBill_BottomMargin"};
    const char *marginCaptions[] = {"左：(cm)", "右：(cm)", "上：(cm)", "下：(cm)"};
    for (int i = 0; i < 4; ++i) {
        SettingField f = m.custom(QString::fromUtf8(marginNames[i]), QString::fromUtf8(marginCaptions[i]), SettingKind::Real,
                                  [c, i] {
                                      const QStringList parts = c->GetRunParam(QStringLiteral("SaveMoneyBill_PageMargin"),
                                                                               QStringLiteral("0.2;0.2;0.2;0.2")).split(QLatin1Char(';'));
                                      bool ok = false;
                                      const double v = parts.value(i).trimmed().toDouble(&ok);
                                      return ok ? v : 0.2;
                                  },
                                  {});
        f.minimum = 0.01;
        f.maximum = 100;
        f.step = 0.1;
        add(f);
    }

    // Customer display.
    m.page = PageCustomerDisplay;
    m.group.clear();
    add(withRestart(m.custom(QStringLiteral("C_CustomerDisplay_Device"), QStringLiteral("设备"), SettingKind::Choice,
                             [y] { return y->GetCustomerDisplayDevice(); }, [y](const QVariant &v) { y->SetCustomerDisplayDevice(v.toInt()); })));
    m_fields.last().choices = {{QStringLiteral("无"), 0}, {QStringLiteral("GSAN_LED8N"), 1}};
    add(withRestart(m.custom(QStringLiteral("C_CustomerDisplay_Com"), QStringLiteral("COM端口"), SettingKind::Choice,
                             [y] { return y->GetCustomerDisplayCom(); }, [y](const QVariant &v) { y->SetCustomerDisplayCom(v.toInt()); })));
    m_fields.last().choices = numbered(comPorts(8), 1);
    add(withRestart(withRange(m.custom(QStringLiteral("C_CustomerDisplay_Baud"), QStringLiteral("波特率"), SettingKind::Int,
                                       [y] { return y->GetCustomerDisplayBaud(); },
                                       [y](const QVariant &v) { y->SetCustomerDisplayBaud(v.toInt()); }),
                              0, 10000000)));

    // Visual card.
    m.page = PageVisualCard;
    add(withRestart(m.custom(QStringLiteral("C_VisualCardDevice"), QStringLiteral("设备："), SettingKind::Choice,
                             [y] { return VisualCardSettings::GetDevice(*y); }, [y](const QVariant &v) { VisualCardSettings::SetDevice(*y, v.toInt()); })));
    m_fields.last().choices = numbered({QStringLiteral("无"), QStringLiteral("思达(Star TCP)"), QStringLiteral("荣大(RD VCP)")});
    add(m.rowChoice(QStringLiteral("C_AfterAccount_VC_Print"), QStringLiteral("前台收银结算后,可视卡打印方式："), S::AfterAccount_VisualCardPrintMode,
                    numbered({QStringLiteral("打印前提示"), QStringLiteral("直接打印"), QStringLiteral("不打印")}), 0));
    add(m.button(QStringLiteral("btnVisualCard_PrintFmt_Set"), QStringLiteral("设置打印格式")));
    add(m.button(QStringLiteral("btnVCOption"), QStringLiteral("设备参数配制")));

    // Network.
    m.page = PageNetwork;
    add(withRange(m.custom(QStringLiteral("C_WaitRemoteCallResultMaxSec"), QStringLiteral("等待远程调用返回结果最长时间(秒)："), SettingKind::Int,
                           [y] { return y->GetWaitRemoteCallResultMaxSec(); },
                           [y](const QVariant &v) { y->SetWaitRemoteCallResultMaxSec(v.toInt()); }),
                  1, 100000));
    add(m.custom(QStringLiteral("C_CanSelfStopWaitAsynCall"), QStringLiteral("是否允许自己中断远程调用等待结果"), SettingKind::Check,
                 [y] { return y->GetCanSelfStopWaitAsynCall(); }, [y](const QVariant &v) { y->SetCanSelfStopWaitAsynCall(v.toBool()); }));

    // Stock.
    m.page = PageStock;
    add(m.rowCheck(QStringLiteral("C_BuyInPriceFromCost"), QStringLiteral("采购入库时,单价默认为成本价(产品项目信息)"), T::BuyInPriceFromCost));
    add(m.rowCheck(QStringLiteral("IsMaterialOutOfZero"), QStringLiteral("产品出库时,不允许零库存的产品出库"), T::IsMaterialOutOfZero));
    add(m.rowCheck(QStringLiteral("C_SaleOutAmountFromStock"), QStringLiteral("销售出库时,在数量上显示库存量"), T::OutAmountFromStock));
    add(m.rowCheck(QStringLiteral("C_IsUpdateProductStock"), QStringLiteral("是否上传产品库存量"), T::IsUpdateProductStock));
    add(m.rowCheck(QStringLiteral("C_Material_InOut_Category_Day_AutoUpLoad"), QStringLiteral("是否自动上传产品入出库汇总数据"), T::InOut_Day_AutoUpLoad));
    add(m.rowCheck(QStringLiteral("C_CanAllotConfirmChangePrice"), QStringLiteral("调拨到本店的调拨单确认时,是否可以更改调入价格"),
                   T::CanAllotConfirmChangePrice));
    add(m.rowChoice(QStringLiteral("C_AmountDiffNotValueMode"), QStringLiteral("库存盘点审核时,差异数量为0的处理方式："), T::AmountDiffNotValueMode,
                    numbered({QStringLiteral("提示"), QStringLiteral("删除明细"), QStringLiteral("忽略")}), 0));
    add(m.rowText(QStringLiteral("C_BillDefaultRemark"), QStringLiteral("入出库单据的备注："), T::BillDefaultRemark, 255));
    add(m.rowCheck(QStringLiteral("C_MaterialBillDateIsReadOnly"), QStringLiteral("设置库存管理的单据日期为只读"), T::MaterialBillDateIsReadOnly));

    // Reminders.
    m.page = PageRemind;
    add(withRange(m.rowInt(QStringLiteral("C_BeforeMemberBirthRemindDays"), QStringLiteral("会员生日提醒,提前的天数:"),
                           MemberSettings::BeforeMemberBirthRemindDays),
                  0, 366));
    add(m.rowReal(QStringLiteral("C_RemindMemberCreditBegin"), QStringLiteral("挂账提醒(元):"), MemberSettings::RemindMemberCreditBegin, 0, 1e12, 1, 0));
    add(m.rowReal(QStringLiteral("C_RemindMemberCreditEnd"), QStringLiteral(" 到 "), MemberSettings::RemindMemberCreditEnd, 0, 1e12, 1, 0));
    add(m.rowText(QStringLiteral("C_AmtAlertSMSTel"), QStringLiteral("库存报警发送短信号码："), T::AmtAlertSMSTel));

    // General: the day-turnover refresh (M;N;C) and the cloud reminder (K,D)
    // are one run parameter each, written by writeComposites.
    m.page = PageGeneral;
    m.group = QStringLiteral("营业日汇总数据刷新方式");
    const auto refreshPart = [c](int i) {
        return c->GetRunParam(QStringLiteral("RefreshDayTurnoverMode"), QStringLiteral("2;3;1")).split(QLatin1Char(';')).value(i).trimmed();
    };
    {
        SettingField f = m.custom(QStringLiteral("RadioGroup_RefreshDayTurnoverMode"), QStringLiteral("营业日汇总数据刷新方式"), SettingKind::Radio,
                                  [refreshPart] {
                                      const QString t = refreshPart(0);
                                      return t == QLatin1String("2") ? 2 : t == QLatin1String("0") ? 0 : 1;
                                  },
                                  {});
        f.choices = {{QStringLiteral("定时刷新"), 1}, {QStringLiteral("操作窗口(前台或充值取款等)关闭时刷新"), 2}, {QStringLiteral("不刷新"), 0}};
        f.restart = true;
        add(f);
    }
    add(withRestart(m.custom(QStringLiteral("Edit_RefreshDayTurnoverIntervalMinute"), QStringLiteral("每  分钟 后台进行一次刷新"),
                             SettingKind::Text, [refreshPart] { return refreshPart(1); }, {})));
    add(withRestart(m.custom(QStringLiteral("CheckBox_RefreshOnClose"), QStringLiteral("软件关闭时进行刷新"), SettingKind::Check,
                             [refreshPart] { return refreshPart(2) == QLatin1String("1"); }, {})));
    m.group = QStringLiteral("备份数据上传到‘云端’设置");
    const auto cloudPart = [c](int i) {
        const QString v = c->GetRunParam(QStringLiteral("BKUploadToCloudParam"), QStringLiteral("3,7"));
        const int comma = v.indexOf(QLatin1Char(','));
        return (i == 0 ? v.left(comma < 0 ? v.size() : comma) : (comma < 0 ? QString() : v.mid(comma + 1))).trimmed();
    };
    {
        SettingField f = m.custom(QStringLiteral("RadioGroup_BKUploadToCloud"), QStringLiteral("备份数据上传到‘云端’设置"), SettingKind::Radio,
                                  [cloudPart] { return cloudPart(0).toInt(); }, {});
        f.choices = {{QStringLiteral("备份后从不出现上传到‘云端’窗口"), 1}, {QStringLiteral("每次备份后均出现上传到‘云端’窗口"), 2},
                     {QString(), 3}};
        f.unlistedSaves = 3;
        add(f);
    }
    add(m.custom(QStringLiteral("Edit_UpdateIntevalDays"), QStringLiteral("每隔  天 提醒我进行一次上传"), SettingKind::Text,
                 [cloudPart] { return cloudPart(1); }, {}));
    m.group = QStringLiteral("定制扩展支付方式");
    add(m.button(QStringLiteral("Btn_ExtraPayModeSetting"), QStringLiteral("定制扩展的支付方式")));
    add(m.runCheck(QStringLiteral("CheckBox_CanAlipayRealPay"), QStringLiteral("支持‘支付宝-对面付’全单实付款"),
                   QStringLiteral("Alipay_CanRealPay"), RunBool::OneZero, QStringLiteral("0")));
    add(m.runCheck(QStringLiteral("CheckBox_CanWeiXinRealPay"), QStringLiteral("支持‘微信支付’全单实付款"),
                   QStringLiteral("WeiXin_CanRealPay"), RunBool::OneZero, QStringLiteral("0")));
    for (const QString &name : {QStringLiteral("CheckBox_CanAlipayRealPay"), QStringLiteral("CheckBox_CanWeiXinRealPay")}) {
        // A count above 0 is on; a negative one is off, unlike other flags.
        SettingField &f = m_fields[m_index.value(name)];
        const QString param = name == QLatin1String("CheckBox_CanAlipayRealPay") ? QStringLiteral("Alipay_CanRealPay")
                                                                                   : QStringLiteral("WeiXin_CanRealPay");
        f.read = [c, param] { return c->GetRunParam(param, QStringLiteral("0")).trimmed().toDouble() > 0; };
    }
}

// --------------------------------------------------------------- load, save

void TRuntimeParamModel::Load()
{
    m_values.clear();
    for (const SettingField &f : m_fields) {
        if (f.read)
            m_values.insert(f.name, f.read());
    }
    m_loaded = m_values;
    m_loadedBossPhone = m_values.value(QStringLiteral("C_BossMobilePhone")).toString();
}

bool TRuntimeParamModel::IsEnabled(const QString &name) const
{
    const auto on = [this](const char *n) { return m_values.value(QLatin1String(n)).toBool(); };
    if (name == QLatin1String("C_DistCardType"))
        return on("C_DistMember") || on("C_DistCostMember");
    if (name == QLatin1String("CheckBox_CardPresentAccountPayBeforeDiscountMoney"))
        return on("CheckBox_EnabledAvailableCardNewStyle");
    if (name == QLatin1String("CheckBox_ScanQRCodeDonotCheckPwd") || name == QLatin1String("CheckBox_CanUseDisLocalShopETicket"))
        return IsEnabled(QStringLiteral("CheckBox_EnableMemberCardQRCode")) && on("CheckBox_EnableMemberCardQRCode");
    if (name == QLatin1String("CheckBox_SwingMasterCardSelectChildCardHasMasterCard"))
        return on("CheckBox_SwingMasterCardCanSelectChildCard");
    const SettingField *f = Field(name);
    return !(f && f->alwaysDisabled);
}

QString TRuntimeParamModel::Check()
{
    double number = 0;
    const QString smsMin = m_values.value(QStringLiteral("Edit_SendSaleSMSLimitMinMoney")).toString();
    if (!isNumberText(smsMin, &number))
        return QStringLiteral("收银短信最小金额设置的数值有误");
    if (number < 0)
        return QStringLiteral("收银短信最小金额设置的数值不能为负");
    const QString interval = m_values.value(QStringLiteral("Edit_RefreshDayTurnoverIntervalMinute")).toString();
    if (!isNumberText(interval, &number))
        return QStringLiteral("营业日汇总数据刷新时间间隔的数值有误");
    if (number < 0)
        return QStringLiteral("营业日汇总数据刷新时间间隔的数值不能为负");
    bool whole = false;
    const int days = m_values.value(QStringLiteral("Edit_UpdateIntevalDays")).toString().trimmed().toInt(&whole);
    if (!whole)
        return QStringLiteral("备份上传云间隔天数数值有误");
    if (days < 1)
        return QStringLiteral("备份上传云端间隔天数不能小于 1");
    const QString secret = QStringLiteral("DBEditEh_CardCommonPassword");
    QVariantMap common = m_values.value(secret).toMap();
    if (common.value(QStringLiteral("action")).toString() == kReplace) {
        const QString typed = common.value(QStringLiteral("text")).toString().trimmed();
        common.insert(QStringLiteral("text"), typed);
        // A blank replacement is no password at all.
        if (typed.isEmpty())
            common.insert(QStringLiteral("action"), kClear);
        m_values.insert(secret, common);
        if (GbkCodec::encode(typed).size() > 8)
            return QStringLiteral("会员卡公共密码长度不能超过8个字");
    }
    return {};
}

int TRuntimeParamModel::choiceToSave(const SettingField &field, const QVariant &value) const
{
    if (field.kind != SettingKind::Choice && field.kind != SettingKind::Radio)
        return value.toInt();
    bool ok = false;
    const int code = value.toInt(&ok);
    for (const auto &choice : field.choices) {
        if (ok && choice.second == code)
            return code;
    }
    return field.unlistedSaves;
}

void TRuntimeParamModel::writeComposites()
{
    const auto v = [this](const char *name) { return m_values.value(QLatin1String(name)); };
    QStringList margins;
    for (const char *name : {"C_SaveMoneyBill_LeftMargin", "C_SaveMoneyBill_RightMargin", "C_SaveMoneyBill_TopMargin",
                             "C_SaveMoneyBill_BottomMargin"})
        margins << QString::number(v(name).toDouble(), 'f', 2);
    m_common.SetRunParam(QStringLiteral("SaveMoneyBill_PageMargin"), QStringLiteral("0.2;0.2;0.2;0.2"), margins.join(QLatin1Char(';')));

    const int mode = choiceToSave(*Field(QStringLiteral("RadioGroup_RefreshDayTurnoverMode")), v("RadioGroup_RefreshDayTurnoverMode"));
    m_common.SetRunParam(QStringLiteral("RefreshDayTurnoverMode"), QStringLiteral("2;3;1"),
                         QStringLiteral("%1;%2;%3").arg(mode).arg(v("Edit_RefreshDayTurnoverIntervalMinute").toString().trimmed())
                             .arg(v("CheckBox_RefreshOnClose").toBool() ? 1 : 0));
    const int cloud = choiceToSave(*Field(QStringLiteral("RadioGroup_BKUploadToCloud")), v("RadioGroup_BKUploadToCloud"));
    m_common.SetRunParam(QStringLiteral("BKUploadToCloudParam"), QStringLiteral("3,7"),
                         QStringLiteral("%1,%2").arg(cloud).arg(v("Edit_UpdateIntevalDays").toString().trimmed().toInt()));
}

bool TRuntimeParamModel::Save()
{
    const QString failed = Check();
    if (!failed.isEmpty())
        throw Exception(failed);
    // The devices, fingerprint, stock and visual-card settings go last, as
    // their owners expect after the rest.
    static const QList<int> pageOrder{PageBasic, PageStaff, PageMember, PageAttendance, PagePrint, PageNetwork, PageRemind,
                                      PageGeneral, PageCustomerDisplay, PageEnroll, PageStock, PageVisualCard};
    for (int page : pageOrder) {
        for (const SettingField &f : m_fields) {
            if (f.page != page || !f.write)
                continue;
            const QVariant value = m_values.value(f.name);
            if (f.kind == SettingKind::Choice || f.kind == SettingKind::Radio)
                f.write(choiceToSave(f, value));
            else
                f.write(value);
        }
        if (page == PageGeneral)
            writeComposites();
    }

    // Effects that do not wait for a restart.
    if (m_services.SetCallTimeoutSec)
        m_services.SetCallTimeoutSec(m_values.value(QStringLiteral("C_WaitRemoteCallResultMaxSec")).toInt());
    if (m_services.SetCanSelfStopWait)
        m_services.SetCanSelfStopWait(m_values.value(QStringLiteral("C_CanSelfStopWaitAsynCall")).toBool());
    const QString phone = m_values.value(QStringLiteral("C_BossMobilePhone")).toString().trimmed();
    if (phone != m_loadedBossPhone && m_services.UpdateServiceCorrData)
        m_services.UpdateServiceCorrData(QStringLiteral("BossMobilePhone"), phone);
    if (m_services.SetBackCalcUploadItemTurnover)
        m_services.SetBackCalcUploadItemTurnover(m_values.value(QStringLiteral("C_AutoUploadEmployeeItemTurnoverToSvr")).toBool());
    if (m_services.SetInOutDayAutoUpload)
        m_services.SetInOutDayAutoUpload(m_values.value(QStringLiteral("C_Material_InOut_Category_Day_AutoUpLoad")).toBool());
    if (m_services.SetAmountDiffNotValueMode)
        m_services.SetAmountDiffNotValueMode(m_values.value(QStringLiteral("C_AmountDiffNotValueMode")).toInt());
    if (m_services.ReloadPrintSettings)
        m_services.ReloadPrintSettings();
    return NeedsRestart();
}

bool TRuntimeParamModel::NeedsRestart() const
{
    for (const SettingField &f : m_fields) {
        if (!f.restart)
            continue;
        const QVariant now = m_values.value(f.name);
        if (f.kind == SettingKind::Secret) {
            if (secretAction(now) != kKeep)
                return true;
        } else if (f.kind == SettingKind::Text) {
            if (now.toString() != m_loaded.value(f.name).toString())
                return true;
        } else if (now != m_loaded.value(f.name)) {
            return true;
        }
    }
    return false;
}

// ------------------------------------------------------------ receipt aids

double TRuntimeParamModel::PaperWidthOfFormat(int format)
{
    switch (format) {
    case 2:
        return 6;
    case 4:
        return 8;
    default:
        return 5.8;
    }
}

void TRuntimeParamModel::ApplyPrintFormatWidth()
{
    m_values.insert(QStringLiteral("C_SaleBill_Width"), PaperWidthOfFormat(m_values.value(QStringLiteral("C_SaleBill_DefaultPrintFMT")).toInt()));
}

void TRuntimeParamModel::LoadPrintDefaults()
{
    ApplyPrintFormatWidth();
    for (const char *name : {"C_SaleBill_LeftMargin", "C_SaleBill_RightMargin", "C_SaleBill_TopMargin", "C_SaleBill_BottomMargin"})
        m_values.insert(QLatin1String(name), 0.2);
    m_values.insert(QStringLiteral("C_SaleBill_NullRow"), 0);
    m_values.insert(QStringLiteral("C_PrintSaleFooterText"), QStringLiteral("多谢惠顾,欢迎再次光临!"));
}

void TRuntimeParamModel::SaveWeiXinMsgRemark()
{
    m_common.SetRunParam(QStringLiteral("WeiXinMsgRemark"), QString(), m_values.value(QStringLiteral("Memo_WeiXinMsgRemark")).toString());
}

} // namespace quellix
