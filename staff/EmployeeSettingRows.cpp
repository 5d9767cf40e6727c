/*
 * Builds the commission, turnover, dispatch and card-issue rows of the settings form in one
 * straight pass over the SettingRows it is given. Page, place and group are set on that object
 * ahead of the rows they are meant for, so the order of the statements matters and a moved row
 * changes its surroundings. Some rows bring their own read and write lambdas over TDMSys, some
 * hand over a ProfileSetting constant, and others name a text key with a coding and a default
 * text.
 */
#include "EmployeeSettingRows.h"

#include "EmployeeSettings.h"
#include "core/common/Tdm_Common.h"
#include "core/sys/TDMSys.h"

namespace quellix {

void EmployeeSettingRows::AddSettingRows(SettingRows &m)
{
    namespace E = EmployeeSettings;
    using P = ProfileSettings;
    // The lambdas below copy this pointer instead of capturing `m`, so they don't depend on the
    // builder reference once this method has returned. The TDMSys itself must live as long as the
    // rows can call them.
    TDMSys *y = &m.sys;
    m.At(SettingPages::PageStaff, 100);
    m.group = QStringLiteral("计算项目提成分类");
    {
        // Only a stored "1", with blanks around it ignored, selects the second choice; an empty
        // value or a text such as "2" reads as 0, so one of the two buttons is always matched.
        SettingField f = m.custom(QStringLiteral("C_CalcItemGainType"), QStringLiteral("计算项目提成分类"), SettingKind::Radio,
                                  [y] { return y->SystemProfile().GetValue(E::CalcItemGainType.id).trimmed() == QLatin1String("1") ? 1 : 0; },
                                  [y](const QVariant &v) { P::WriteInt(y->SystemProfile(), E::CalcItemGainType, v.toInt()); });
        // The number in each pair is what the getter answers and the setter stores, so it stays 0
        // and 1 although the captions count from 1.
        f.choices = {{QStringLiteral("1、按提成参数分别计算提成"), 0}, {QStringLiteral("2、按提成参数所占的等份计算提成"), 1}};
        m.add(f);
    }
    m.place = 200;
    m.group = QStringLiteral("提成");
    // The check rows from here to C_HasDefaultSetting go through TDMSys's own getters and setters,
    // so the way these values are read and stored is decided there.
    m.add(m.custom(QStringLiteral("C_UseItemOperateOrgRate"), QStringLiteral("是否使用项目操作的原始操作率"), SettingKind::Check,
                 [y] { return y->GetUseItemOperateOrgRate(); }, [y](const QVariant &v) { y->SetUseItemOperateOrgRate(v.toBool()); }));
    m.place = 202;
    m.add(m.custom(QStringLiteral("C_BeforeCostGainInCost"), QStringLiteral("成本前提成金额记入成本"), SettingKind::Check,
                 [y] { return y->GetBeforeCostGainInCost(); }, [y](const QVariant &v) { y->SetBeforeCostGainInCost(v.toBool()); }));
    m.add(m.custom(QStringLiteral("C_DistMember"), QStringLiteral("员工提成时,是否区分划卡与非划卡"), SettingKind::Check,
                 [y] { return y->GetDistMember(); }, [y](const QVariant &v) { y->SetDistMember(v.toBool()); }));
    m.add(m.custom(QStringLiteral("C_DistCostMember"), QStringLiteral("员工提成时,成本是否区分划卡与非划卡"), SettingKind::Check,
                 [y] { return y->ReadDistCostMember(); }, [y](const QVariant &v) { y->SetDistCostMember(v.toBool()); }));
    m.add(m.custom(QStringLiteral("C_DistCardType"), QStringLiteral("项目提成(或业绩)划卡是否区分卡类型"), SettingKind::Check,
                 [y] { return y->GetDistCardType(); }, [y](const QVariant &v) { y->SetDistCardType(v.toBool()); }));
    m.add(m.custom(QStringLiteral("C_HasDefaultSetting"), QStringLiteral("员工提成设置里,用【缺省提成设置】的方式,统一设置提成参数"),
                 SettingKind::Check, [y] { return y->GetHasDefaultSetting(); },
                 [y](const QVariant &v) { y->SetHasDefaultSetting(v.toBool()); }));
    // These rows pass the ProfileSetting itself, which carries id, coding and default together; a
    // change to one of those belongs in EmployeeSettings.
    m.add(m.rowCheck(QStringLiteral("C_DistSpecify"), QStringLiteral("员工业绩分段提成,是否区分指定客"), E::DistSpecify));
    m.add(m.rowCheck(QStringLiteral("C_TurnoverGain_Every"), QStringLiteral("员工业绩分段提成,是否逐段计算"), E::TurnoverGain_Every));
    m.add(m.rowCheck(QStringLiteral("C_TurnoverGain_ItemKind"), QStringLiteral("员工业绩分段提成,是否区分项目类别进行计算"), E::TurnoverGain_ItemKind));
    m.add(m.rowCheck(QStringLiteral("C_DistBillKind"), QStringLiteral("员工业绩分段提成,是否区分划卡与非划卡"), E::DistBillKind));
    m.add(m.rowCheck(QStringLiteral("C_TurnoverGain_ItemKind_Section"), QStringLiteral("项目类别,是否单独设置分段"), E::TurnoverGain_ItemKind_Section));
    m.add(m.rowCheck(QStringLiteral("C_TurnoverGainCalcCardTurnover"), QStringLiteral("员工业绩分段提成，是否将卡业绩纳入计算"),
                   E::TurnoverGainCalcCardTurnover));
    m.add(m.rowCheck(QStringLiteral("C_DistProductItemGain"), QStringLiteral("工资项目提成中,是否区分产品销售提成"), E::DistProductItemGain));
    m.place = 220;
    // The first text is the row's own name, the third the key of the value. They differ here, so
    // renaming one must not touch the other.
    m.add(m.runCheck(QStringLiteral("CheckBox_SaleBill_FCRNAllGainParam"), QStringLiteral("前台收银刷卡后是否重新套用之前已设置的提成参数"),
                   QStringLiteral("SaleBill_FCRNAllGainParam"), RunBool::Words, QStringLiteral("false")));
    m.add(m.runCheck(QStringLiteral("CheckBox_CanSelectEmployeeRoleMemory"), QStringLiteral("前台收银项目角色选择提成员工是否自动记忆"),
                   QStringLiteral("SaleBill_CanSelectEmplRoleMem"), RunBool::Words, QStringLiteral("false")));
    m.add(m.rowCheck(QStringLiteral("C_AutoUploadEmployeeItemTurnoverToSvr"), QStringLiteral("是否自动上传员工项目业绩到服务器"),
                   E::AutoUploadEmpItemTurnover));
    // WithRestart takes the finished row and its result is what gets added; adding the inner row
    // directly would lose that mark.
    m.add(SettingRows::WithRestart(m.runCheck(QStringLiteral("C_AutoUploadEmployeeClassifyTurnoverToSvr"), QStringLiteral("是否自动上传员工综合业绩到服务器"),
                               QStringLiteral("AutoUploadECTurnoverToSvr"), RunBool::Words, QStringLiteral("false"))));

    m.group = QStringLiteral("业绩计算模式");
    // The modes count from 1, in line with the stored default "1" of TurnoverCalcMode, so
    // inserting a mode before the last would shift the meaning of stored values.
    m.add(m.rowChoice(QStringLiteral("C_TurnoverCalcMode"), QStringLiteral("业绩计算模式"), E::TurnoverCalcMode,
                    SettingRows::Numbered({QStringLiteral("模式1"), QStringLiteral("模式2"), QStringLiteral("模式3"), QStringLiteral("模式4")}, 1), 1));
    // The four labels hold no value; they explain the choices above and must keep the same
    // numbering.
    m.add(m.label(QStringLiteral("Label_Mode1"), QStringLiteral("模式1：依据分段设置特性分别单独计算总业绩，然后根据业绩额统一计算提成额。")));
    m.add(m.label(QStringLiteral("Label_Mode2"), QStringLiteral("模式2：所有项目计算一个总业绩，然后依据分段设置提成特性逐项目计算提成额。")));
    m.add(m.label(QStringLiteral("Label_Mode3"), QStringLiteral("模式3：服务项目、产品项目分别计算一个总业绩，然后依据分段设置提成特性逐项目计算提成额。")));
    m.add(m.label(QStringLiteral("Label_Mode4"), QStringLiteral("模式4：项目(统计)类别分别计算一个总业绩，然后依据分段设置提成特性逐项目计算提成额，这个参数在区分项目类别的情况下才能起作用。")));

    m.group = QStringLiteral("项目(产品)提成相关计算基础金额模式");
    const QString after = QStringLiteral("项目(产品)折后额"), before = QStringLiteral("项目(产品)折前额");
    // The values are not consecutive, so they are written out as pairs. The 5 is the number
    // TDM_Employee::GetGainBaseMoneyMode also answers for an empty row while setting 921 is on.
    m.add(m.rowChoice(QStringLiteral("C_GainBaseMoneyMode"), QStringLiteral("提成计算基础金额模式"), E::GainBaseMoneyMode,
                    {{after, 1}, {before, 2}, {QStringLiteral("业绩额"), 5}}, 1));
    m.add(m.rowChoice(QStringLiteral("C_CostBaseMoneyMode"), QStringLiteral("成本计算基础金额模式"), E::CostBaseMoneyMode, {{after, 1}, {before, 2}}, 1));
    m.add(m.rowChoice(QStringLiteral("C_TurnoverBaseMoneyMode"), QStringLiteral("业绩计算基础金额模式"), E::TurnoverBaseMoneyMode,
                    {{after, 1}, {before, 2}}, 1));

    m.group = QStringLiteral("派工相关参数");
    // Here the coding is MinusOne, while the last row of this group uses Words. The coding belongs
    // to the key, so it can't be made uniform without regard to the values already stored.
    m.add(m.runCheck(QStringLiteral("C_SaleBillArrangeItemEnabled"), QStringLiteral("在前台收银(新方式)中启用派工功能"),
                   QStringLiteral("Arrange_SBAIEnabled"), RunBool::MinusOne, QStringLiteral("false")));
    m.add(m.runCheck(QStringLiteral("C_AfterPayBillAllArrangeComplete"), QStringLiteral("账单结算完成后是否自动关闭所有相关派工"),
                   QStringLiteral("Arrange_APBAAComplete"), RunBool::MinusOne, QStringLiteral("false")));
    m.add(m.runCheck(QStringLiteral("C_SaleBillRefreshHandCardEnabled"), QStringLiteral("在前台收银(新方式)是否显示刷手牌按钮"),
                   QStringLiteral("SaleBillRefreshHandCardEnabled"), RunBool::Words, QStringLiteral("false")));

    // The member page: the base of the card-issue commission.
    m.At(SettingPages::PageMember, 103);
    // The page has changed with the call above, so a further staff row has to be added before that
    // call, not at the end of the method.
    m.group = QStringLiteral("会员卡");
    m.add(m.rowCheck(QStringLiteral("C_CreateCardGainBaseOnlyFaceValue"), QStringLiteral("办卡提成基数只能为卡面值"),
                   EmployeeSettings::CreateCardGainBaseOFV));
}

} // namespace quellix
