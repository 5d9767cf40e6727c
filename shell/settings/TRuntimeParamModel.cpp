/*
 * Holds a settings form's values as a name-to-value map and moves them between that map and reader
 * and writer callbacks kept with each row. The constructor builds the row list once; Load must
 * then run before values are edited, because it fills the map and takes the copy that the restart
 * rule compares with. Edits touch only the map until Save checks it, calls the writers inside a
 * database transaction and a held config.ini, and then applies the immediate effects. Settings
 * packed several to one run parameter have readers but no writers, and are put together again in
 * one step of the save.
 */
#include "TRuntimeParamModel.h"

#include "RuntimeParamServices.h"
#include "core/common/Tdm_Common.h"
#include "core/sys/DbConnection.h"
#include "core/sys/IniFile.h"
#include "core/sys/ProfileSetting.h"
#include "core/sys/TDMSys.h"
#include "core/tools/Exceptions.h"
#include "core/tools/FailureLog.h"
#include "core/tools/GbkCodec.h"

#include <QTime>

#include <algorithm>

namespace quellix {

namespace {

using P = ProfileSettings;

bool isNumberText(const QString &text, double *value)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (ok)
        *value = v;
    return ok && !text.trimmed().isEmpty();
}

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
    // The rows are fixed from here on. Their callbacks keep plain pointers to the system and
    // common modules, so both must outlive the model.
    build();
}

// Finds a row through the name index, or returns nullptr for a name that nobody contributed. The
// pointer leads into m_fields, so it holds only as long as that list is not changed.
const SettingField *TRuntimeParamModel::Field(const QString &name) const
{
    const auto it = m_index.constFind(name);
    return it == m_index.constEnd() ? nullptr : &m_fields.at(*it);
}

// The form's own rows (the system's time, backup, attendance, printing
// margins, customer display, network and general pages) and the rows every
// folder contributes, each at its place on its page.
void TRuntimeParamModel::build()
{
    addBasicPage();
    addAttendancePage();
    addOtherPages();
    // This helper appends to the same m_fields as the page methods, so contributed rows land
    // behind the model's own until the sort below puts them in place.
    SettingRows rows(m_sys, m_common, m_fields);
    for (ISettingsContribution *contribution : m_services.SettingContributions()) {
        if (contribution)
            contribution->AddSettingRows(rows);
    }
    // Rows are ordered by page, then by place within the page. The stable sort keeps rows with
    // equal places in the order they were added, so two contributors sharing a place do not swap
    // at random.
    std::stable_sort(m_fields.begin(), m_fields.end(), [](const SettingField &a, const SettingField &b) {
        return a.page != b.page ? a.page < b.page : a.place < b.place;
    });
    QStringList priceCategories;
    bool pricesRead = false;
    // The index stores positions in m_fields, so it can be filled only after the sort; sorting
    // later would make every lookup by name return a wrong row.
    for (int i = 0; i < m_fields.size(); ++i) {
        SettingField &f = m_fields[i];
        if (f.priceCategoryChoices) {
            // The price categories are asked for at the first row that needs them and reused for
            // the rest. The separate flag matters because an empty list is a valid answer and must
            // not cause a second request.
            if (!pricesRead)
                priceCategories = m_services.PriceCategories();
            pricesRead = true;
            f.choices = SettingRows::Numbered(priceCategories, 1);
        }
        m_index.insert(f.name, i);
    }
}

void TRuntimeParamModel::addBasicPage()
{
    SettingRows m(m_sys, m_common, m_fields);
    m.At(PageBasic, 100);
    // The callbacks capture this pointer by value, so they go on working after the method and its
    // local variables are gone.
    TDMSys *y = &m_sys;

    m.add(SettingRows::WithRestart(m.custom(QStringLiteral("C_UseServiceTime"), QStringLiteral("启用服务器时间"), SettingKind::Check,
                             [y] { return y->GetUseServiceTime(); }, [y](const QVariant &v) { y->SetUseServiceTime(v.toBool()); })));
    // The owner keeps this switch as a number. Only 1 shows as checked, and a save writes back 1
    // or 0, so any other stored number becomes 0 when saved unchecked.
    m.add(m.custom(QStringLiteral("C_LessLastSysteTime"), QStringLiteral("当系统时间小于最后使用时间时,是否退出本系统."),
                 SettingKind::Check, [y] { return y->GetLessLastSysteTime() == 1; },
                 [y](const QVariant &v) { y->SetLessLastSysteTime(v.toBool() ? 1 : 0); }));
    m.add(m.runCheck(QStringLiteral("C_AutoCheckLocalTimeDiff"), QStringLiteral("自动检查系统时间如果有问题给出提示"),
                   QStringLiteral("AutoCheckLocalTimeDiff"), RunBool::OneZero, QStringLiteral("1")));
    m.add(m.custom(QStringLiteral("dbchbEh_AutoDBBackUp"), QStringLiteral("自动备份数据  备份到"), SettingKind::Check,
                 [y] { return y->GetAutoBackUp() == 1; }, [y](const QVariant &v) { y->SetAutoBackUp(v.toBool() ? 1 : 0); }));
    m.add(SettingRows::WithHint(m.custom(QStringLiteral("DBEh_DBBackUpPath"), QString(), SettingKind::Path,
                          [y] { return y->GetAutoBackUpPath(); }, [y](const QVariant &v) { y->SetAutoBackUpPath(v.toString()); }),
                 QStringLiteral("请选择备份的路径")));
    // The two blanks in the caption mark where the number belongs in the sentence; the count
    // starts at 1, so zero days is outside the range.
    m.add(SettingRows::WithRange(m.custom(QStringLiteral("DBNEh_AutoDBBackUpCount"), QStringLiteral("删除  天前的备份"), SettingKind::Int,
                           [y] { return y->GetAutoBackUpCount(); }, [y](const QVariant &v) { y->SetAutoBackUpCount(v.toInt()); }),
                  1, 100000));
    m.add(m.runCheck(QStringLiteral("CheckBox_BackupZip"), QStringLiteral("压缩备份"), QStringLiteral("BackupPackageZip"),
                   RunBool::OneZero, QStringLiteral("1")));
}

void TRuntimeParamModel::addAttendancePage()
{
    SettingRows m(m_sys, m_common, m_fields);
    TDMSys *y = &m_sys;
    m.At(PageAttendance, 100);
    m.add(SettingRows::WithRestart(m.custom(QStringLiteral("C_CanNewAttendance"), QStringLiteral("考勤新方式"), SettingKind::Check,
                             [y] { return y->GetCanNewAttendance(); }, [y](const QVariant &v) { y->SetCanNewAttendance(v.toBool()); })));
    // Both limits on this page run from 0 to 1440 minutes, which is one full day.
    m.add(SettingRows::WithRange(m.custom(QStringLiteral("C_BeforeMinuteCount"), QStringLiteral("提前  分钟开始考勤"), SettingKind::Int,
                           [y] { return y->GetBeforeMinuteCount(); }, [y](const QVariant &v) { y->SetBeforeMinuteCount(v.toInt()); }),
                  0, 1440));
    m.add(SettingRows::WithRange(m.custom(QStringLiteral("C_AfterMinuteCount"), QStringLiteral("推迟  分钟结束考勤"), SettingKind::Int,
                           [y] { return y->GetAfterMinuteCount(); }, [y](const QVariant &v) { y->SetAfterMinuteCount(v.toInt()); }),
                  0, 1440));
}

void TRuntimeParamModel::addOtherPages()
{
    SettingRows m(m_sys, m_common, m_fields);
    TDMSys *y = &m_sys;
    Tdm_Common *c = &m_common;

    // The card top-up receipt's margins.
    m.At(PagePrint, 500);
    m.group = QStringLiteral("会员卡充值小票页面设置");
    // The four margins are one run parameter, written by writeComposites.
    const char *marginNames[] = {"C_SaveMoneyBill_LeftMargin", "C_SaveMoneyBill_RightMargin", "C_SaveMoneyBill_TopMargin",
                                 "C_SaveMoneyBill_BottomMargin"};
    const char *marginCaptions[] = {"左：(cm)", "右：(cm)", "上：(cm)", "下：(cm)"};
    for (int i = 0; i < 4; ++i) {
        // Each margin row reads its own part of the shared parameter. The index i is captured by
        // value, because the loop variable is gone when the reader runs. The empty writer makes
        // writeFields pass the row by.
        SettingField f = m.custom(QString::fromUtf8(marginNames[i]), QString::fromUtf8(marginCaptions[i]), SettingKind::Real,
                                  [c, i] {
                                      // A missing or unreadable part falls back to 0.2 on its own,
                                      // without spoiling its neighbours. For example "0.3;;0.5"
                                      // gives left 0.3, right 0.2, top 0.5 and bottom 0.2.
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
        m.add(f);
    }

    // Customer display.
    m.At(PageCustomerDisplay, 100);
    m.group.clear();
    m.add(SettingRows::WithRestart(m.custom(QStringLiteral("C_CustomerDisplay_Device"), QStringLiteral("设备"), SettingKind::Choice,
                             [y] { return y->GetCustomerDisplayDevice(); }, [y](const QVariant &v) { y->SetCustomerDisplayDevice(v.toInt()); })));
    // The choices are set on the row just added, so this line has to stay directly behind its add;
    // another row in between would receive them instead.
    m.last().choices = {{QStringLiteral("无"), 0}, {QStringLiteral("GSAN_LED8N"), 1}};
    m.add(SettingRows::WithRestart(m.custom(QStringLiteral("C_CustomerDisplay_Com"), QStringLiteral("COM端口"), SettingKind::Choice,
                             [y] { return y->GetCustomerDisplayCom(); }, [y](const QVariant &v) { y->SetCustomerDisplayCom(v.toInt()); })));
    m.last().choices = SettingRows::Numbered(SettingRows::ComPorts(8), 1);
    m.add(SettingRows::WithRestart(SettingRows::WithRange(m.custom(QStringLiteral("C_CustomerDisplay_Baud"), QStringLiteral("波特率"), SettingKind::Int,
                                       [y] { return y->GetCustomerDisplayBaud(); },
                                       [y](const QVariant &v) { y->SetCustomerDisplayBaud(v.toInt()); }),
                              0, 10000000)));


    // Network.
    m.At(PageNetwork, 100);
    m.add(SettingRows::WithRange(m.custom(QStringLiteral("C_WaitRemoteCallResultMaxSec"), QStringLiteral("等待远程调用返回结果最长时间(秒)："), SettingKind::Int,
                           [y] { return y->GetWaitRemoteCallResultMaxSec(); },
                           [y](const QVariant &v) { y->SetWaitRemoteCallResultMaxSec(v.toInt()); }),
                  1, 100000));
    m.add(m.custom(QStringLiteral("C_CanSelfStopWaitAsynCall"), QStringLiteral("是否允许自己中断远程调用等待结果"), SettingKind::Check,
                 [y] { return y->GetCanSelfStopWaitAsynCall(); }, [y](const QVariant &v) { y->SetCanSelfStopWaitAsynCall(v.toBool()); }));

    // General: the day-turnover refresh (M;N;C) and the cloud reminder (K,D)
    // are one run parameter each, written by writeComposites.
    m.At(PageGeneral, 100);
    m.group = QStringLiteral("营业日汇总数据刷新方式");
    // Picks one part of "mode;minutes;on close", trimmed. With "2;3;1" part 0 is "2", part 1 is
    // "3" and part 2 is "1"; a part that is not there comes back as an empty string. The order
    // must match the one writeComposites writes.
    const auto refreshPart = [c](int i) {
        return c->GetRunParam(QStringLiteral("RefreshDayTurnoverMode"), QStringLiteral("2;3;1")).split(QLatin1Char(';')).value(i).trimmed();
    };
    {
        SettingField f = m.custom(QStringLiteral("RadioGroup_RefreshDayTurnoverMode"), QStringLiteral("营业日汇总数据刷新方式"), SettingKind::Radio,
                                  [refreshPart] {
                                      const QString t = refreshPart(0);
                                      // Only "2" and "0" are recognised by name. Everything else,
                                      // an empty part included, shows as 1, the timed refresh, so
                                      // this row always has a button chosen after loading.
                                      return t == QLatin1String("2") ? 2 : t == QLatin1String("0") ? 0 : 1;
                                  },
                                  {});
        f.choices = {{QStringLiteral("定时刷新"), 1}, {QStringLiteral("操作窗口(前台或充值取款等)关闭时刷新"), 2}, {QStringLiteral("不刷新"), 0}};
        f.restart = true;
        m.add(f);
    }
    // The minutes are kept as text, so what was typed reaches Check unchanged and can be refused
    // there with a message.
    m.add(SettingRows::WithRestart(m.custom(QStringLiteral("Edit_RefreshDayTurnoverIntervalMinute"), QStringLiteral("每  分钟 后台进行一次刷新"),
                             SettingKind::Text, [refreshPart] { return refreshPart(1); }, {})));
    m.add(SettingRows::WithRestart(m.custom(QStringLiteral("CheckBox_RefreshOnClose"), QStringLiteral("软件关闭时进行刷新"), SettingKind::Check,
                             [refreshPart] { return refreshPart(2) == QLatin1String("1"); }, {})));
    m.group = QStringLiteral("备份数据上传到‘云端’设置");
    // Splits at the first comma only: "3,7" gives "3" and "7". Without a comma the whole text is
    // the rule and the days are empty, and Check then refuses a save until a number of days is
    // entered.
    const auto cloudPart = [c](int i) {
        const QString v = c->GetRunParam(QStringLiteral("BKUploadToCloudParam"), QStringLiteral("3,7"));
        const int comma = v.indexOf(QLatin1Char(','));
        return (i == 0 ? v.left(comma < 0 ? v.size() : comma) : (comma < 0 ? QString() : v.mid(comma + 1))).trimmed();
    };
    {
        SettingField f = m.custom(QStringLiteral("RadioGroup_BKUploadToCloud"), QStringLiteral("备份数据上传到‘云端’设置"), SettingKind::Radio,
                                  [cloudPart] { return cloudPart(0).toInt(); }, {});
        // The third rule goes with the days below it; without a caption of
        // its own its button would show chosen with nothing beside it.
        f.choices = {{QStringLiteral("备份后从不出现上传到‘云端’窗口"), 1}, {QStringLiteral("每次备份后均出现上传到‘云端’窗口"), 2},
                     {QStringLiteral("按下面的间隔天数提醒我上传到‘云端’"), 3}};
        // A stored rule outside 1 to 3 matches no button. If the user leaves it so, choiceToSave
        // writes 3: a parameter of "0,7" loads as 0 and is saved as "3,7".
        f.unlistedSaves = 3;
        m.add(f);
    }
    m.add(m.custom(QStringLiteral("Edit_UpdateIntevalDays"), QStringLiteral("每隔  天 提醒我进行一次上传"), SettingKind::Text,
                 [cloudPart] { return cloudPart(1); }, {}));
    m.group = QStringLiteral("定制扩展支付方式");
    m.add(m.button(QStringLiteral("Btn_ExtraPayModeSetting"), QStringLiteral("定制扩展的支付方式")));
    m.add(m.runCheck(QStringLiteral("CheckBox_CanAlipayRealPay"), QStringLiteral("支持‘支付宝-对面付’全单实付款"),
                   QStringLiteral("Alipay_CanRealPay"), RunBool::OneZero, QStringLiteral("0")));
    m.add(m.runCheck(QStringLiteral("CheckBox_CanWeiXinRealPay"), QStringLiteral("支持‘微信支付’全单实付款"),
                   QStringLiteral("WeiXin_CanRealPay"), RunBool::OneZero, QStringLiteral("0")));
    // Replaces only the reader of the two rows and leaves the writer that runCheck gave them. The
    // search result is used without a test for a miss, so the loop must come after both adds.
    for (const QString &name : {QStringLiteral("CheckBox_CanAlipayRealPay"), QStringLiteral("CheckBox_CanWeiXinRealPay")}) {
        // A count above 0 is on; a negative one is off, unlike other flags.
        SettingField &f = *std::find_if(m_fields.begin(), m_fields.end(), [&name](const SettingField &x) { return x.name == name; });
        const QString param = name == QLatin1String("CheckBox_CanAlipayRealPay") ? QStringLiteral("Alipay_CanRealPay")
                                                                                   : QStringLiteral("WeiXin_CanRealPay");
        // Text that is not a number converts to 0 and so reads as off. The parameter name is
        // captured by value, since the loop's string does not last.
        f.read = [c, param] { return c->GetRunParam(param, QStringLiteral("0")).trimmed().toDouble() > 0; };
    }
}

// --------------------------------------------------------------- load, save

void TRuntimeParamModel::Load()
{
    // Clearing first drops edits that were never saved. Rows without a reader, such as one that is
    // only a button, get no entry, and asking for their value gives an invalid QVariant.
    m_values.clear();
    for (const SettingField &f : m_fields) {
        if (f.read)
            m_values.insert(f.name, f.read());
    }
    // The copy is taken once all readers have answered. Save does not renew it, so a second save
    // without a new Load is still compared with the values of the last Load.
    m_loaded = m_values;
    // Kept apart so that Save can tell whether the number has to be passed on. Where no row of
    // this name exists, both sides are empty and nothing is sent.
    m_loadedBossPhone = m_values.value(QStringLiteral("C_BossMobilePhone")).toString();
}

// Works from the values now in the map, not from the stored ones, so the answer can change after
// each SetValue and has to be asked for again. A name without a rule or a row counts as enabled.
bool TRuntimeParamModel::IsEnabled(const QString &name) const
{
    const auto on = [this](const char *n) { return m_values.value(QLatin1String(n)).toBool(); };
    if (name == QLatin1String("C_DistCardType"))
        return on("C_DistMember") || on("C_DistCostMember");
    if (name == QLatin1String("CheckBox_CardPresentAccountPayBeforeDiscountMoney"))
        return on("CheckBox_EnabledAvailableCardNewStyle");
    // The master switch must be both usable and on. The inner call falls through to the
    // alwaysDisabled test at the end, so a switch that is locked but still set to true does not
    // enable these two.
    if (name == QLatin1String("CheckBox_ScanQRCodeDonotCheckPwd") || name == QLatin1String("CheckBox_CanUseDisLocalShopETicket"))
        return IsEnabled(QStringLiteral("CheckBox_EnableMemberCardQRCode")) && on("CheckBox_EnableMemberCardQRCode");
    if (name == QLatin1String("CheckBox_SwingMasterCardSelectChildCardHasMasterCard"))
        return on("CheckBox_SwingMasterCardCanSelectChildCard");
    const SettingField *f = Field(name);
    return !(f && f->alwaysDisabled);
}

// Tests run in a fixed order and stop at the first failure, so the user sees one message at a
// time. The password part also changes the map, which is why the method is not const.
QString TRuntimeParamModel::Check()
{
    double number = 0;
    // The cashier's row is checked where the cashier contributed it.
    if (Field(QStringLiteral("Edit_SendSaleSMSLimitMinMoney"))) {
        const QString smsMin = m_values.value(QStringLiteral("Edit_SendSaleSMSLimitMinMoney")).toString();
        if (!isNumberText(smsMin, &number))
            return QStringLiteral("收银短信最小金额设置的数值有误");
        if (number < 0)
            return QStringLiteral("收银短信最小金额设置的数值不能为负");
    }
    // The interval is tested whichever refresh mode is chosen, because writeComposites stores it
    // in every case. Fractions pass here: "2.5" is accepted, "" and "-1" are not.
    const QString interval = m_values.value(QStringLiteral("Edit_RefreshDayTurnoverIntervalMinute")).toString();
    if (!isNumberText(interval, &number))
        return QStringLiteral("营业日汇总数据刷新时间间隔的数值有误");
    if (number < 0)
        return QStringLiteral("营业日汇总数据刷新时间间隔的数值不能为负");
    bool whole = false;
    // Days must be a whole number, unlike the minutes above: "7" passes, "2.5" and "" fail as
    // unreadable, and "0" fails the lower limit.
    const int days = m_values.value(QStringLiteral("Edit_UpdateIntevalDays")).toString().trimmed().toInt(&whole);
    if (!whole)
        return QStringLiteral("备份上传云间隔天数数值有误");
    if (days < 1)
        return QStringLiteral("备份上传云端间隔天数不能小于 1");
    const QString secret = QStringLiteral("DBEditEh_CardCommonPassword");
    // A secret's value is a map with an action and a text, not the password alone. Only a
    // replacement is looked at; with any other action, or with no such row, the value stays
    // untouched.
    QVariantMap common = m_values.value(secret).toMap();
    if (common.value(QStringLiteral("action")).toString() == SettingRows::SecretReplace) {
        const QString typed = common.value(QStringLiteral("text")).toString().trimmed();
        common.insert(QStringLiteral("text"), typed);
        // A blank replacement is no password at all.
        if (typed.isEmpty())
            common.insert(QStringLiteral("action"), SettingRows::SecretClear);
        // The trimmed text is stored before its length is tested, so it stays trimmed in the map
        // even when the check then refuses it.
        m_values.insert(secret, common);
        // The limit counts GBK bytes, not characters: eight ASCII characters fit, and so do four
        // Chinese ones at two bytes each. A blank text encodes to nothing and passes.
        if (GbkCodec::encode(typed).size() > 8)
            return QStringLiteral("会员卡公共密码长度不能超过8个字");
    }
    return {};
}

// Makes sure that a choice or radio row saves only a code from its own list. With the cloud rule's
// codes 1, 2 and 3, a value of 2 is saved as 2, while 0 or text that is no number is saved as the
// row's unlistedSaves. Rows of other kinds are simply converted to int.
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

// Joins the rows that have no writer of their own into three run parameters. The order of the
// parts must match the readers in addOtherPages, or a value would come back in a different control
// after the next Load.
void TRuntimeParamModel::writeComposites()
{
    const auto v = [this](const char *name) { return m_values.value(QLatin1String(name)); };
    QStringList margins;
    for (const char *name : {"C_SaveMoneyBill_LeftMargin", "C_SaveMoneyBill_RightMargin", "C_SaveMoneyBill_TopMargin",
                             "C_SaveMoneyBill_BottomMargin"})
        margins << QString::number(v(name).toDouble(), 'f', 2);
    // Margins are written with two decimals and a decimal point, so four margins of 0.2 become
    // "0.20;0.20;0.20;0.20", which the readers turn back into 0.2.
    m_common.SetRunParam(QStringLiteral("SaveMoneyBill_PageMargin"), QStringLiteral("0.2;0.2;0.2;0.2"), margins.join(QLatin1Char(';')));

    // The row is used without a null test, here and for the cloud rule, so both radio rows must
    // stay among those addOtherPages adds. Timed refresh, 5 minutes and no refresh on closing give
    // "1;5;0".
    const int mode = choiceToSave(*Field(QStringLiteral("RadioGroup_RefreshDayTurnoverMode")), v("RadioGroup_RefreshDayTurnoverMode"));
    m_common.SetRunParam(QStringLiteral("RefreshDayTurnoverMode"), QStringLiteral("2;3;1"),
                         QStringLiteral("%1;%2;%3").arg(mode).arg(v("Edit_RefreshDayTurnoverIntervalMinute").toString().trimmed())
                             .arg(v("CheckBox_RefreshOnClose").toBool() ? 1 : 0));
    const int cloud = choiceToSave(*Field(QStringLiteral("RadioGroup_BKUploadToCloud")), v("RadioGroup_BKUploadToCloud"));
    // The days go through toInt, so a typed "07" is stored as 7. Check has already refused text
    // that does not convert.
    m_common.SetRunParam(QStringLiteral("BKUploadToCloudParam"), QStringLiteral("3,7"),
                         QStringLiteral("%1,%2").arg(cloud).arg(v("Edit_UpdateIntevalDays").toString().trimmed().toInt()));
}

void TRuntimeParamModel::writeFields()
{
    // The devices, fingerprint, stock and visual-card settings go last, as
    // their owners expect after the rest.
    static const QList<int> pageOrder{PageBasic, PageStaff, PageMember, PageAttendance, PagePrint, PageNetwork, PageRemind,
                                      PageGeneral, PageCustomerDisplay, PageEnroll, PageStock, PageVisualCard};
    // Goes over the whole row list once per page, so pages follow this order and rows keep their
    // sorted order within a page. A row on a page that is not in the list is never written, so a
    // new page has to be entered there too.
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
        // The joined parameters are written once, after the general page's rows and before the
        // customer display, fingerprint, stock and visual-card pages.
        if (page == PageGeneral)
            writeComposites();
    }
}

// After a save that was undone the modules' own copies of the settings
// (the run parameters, the system module's remembered values) hold what was
// not kept: each is read again from what was.
void TRuntimeParamModel::forgetUnsaved()
{
    // This has to come first, because many readers take their value from the run parameters and
    // would otherwise return what the undone save had put there.
    m_common.ReloadRunParams();
    for (const SettingField &f : m_fields) {
        if (!f.read)
            continue;
        try {
            // The result is dropped on purpose: the call is made for its effect on the owner, and
            // m_values keeps the user's edits so that the save can be tried again.
            f.read();
        } catch (const Exception &e) {
            // A reader that fails is logged and the loop goes on, so the other owners are still
            // refreshed and Save can report the failure that started this.
            FailureLog::Write(QStringLiteral("运行参数无法重新读取"), e.message());
        }
    }
}

bool TRuntimeParamModel::Save()
{
    // The check stands outside the try block, because at this point nothing has been written and
    // there is nothing to read again.
    const QString failed = Check();
    if (!failed.isEmpty())
        throw Exception(failed);
    // One save is kept whole or not at all: the database's rows in one
    // transaction, the workstation's config.ini in one replacement, written
    // and synced before the transaction ends and put in place after it
    // (a rename, which a full disk does not refuse).
    DbConnection &db = m_sys.ADOConnSQL();
    // Declared outside the try block so that the handler can still see how far the save got and
    // choose between the two messages.
    bool dbKept = false;
    try {
        // Both objects live only inside the try block and are destroyed in reverse order, the
        // transaction first. On a failure that happens before the handler runs, so forgetUnsaved
        // reads after the transaction's scope has ended.
        IniFile::Held ini;
        DbTransaction tx(db);
        writeFields();
        ini.prepare();
        tx.commit();
        // Set between the two commits: a failure up to here means that nothing was kept, while a
        // failure of ini.commit() means that the database rows stay and only config.ini is
        // missing.
        dbKept = true;
        ini.commit();
    } catch (const Exception &e) {
        forgetUnsaved();
        throw Exception(dbKept ? QStringLiteral("运行参数只保存了一部分：本机的设置（config.ini）没有保存，其余的修改已经保存。\n原因：%1").arg(e.message())
                               : QStringLiteral("运行参数没有保存，这次的修改全部没有保存。\n原因：%1").arg(e.message()));
    }

    // Effects that do not wait for a restart.
    m_services.SetCallTimeoutSec(m_values.value(QStringLiteral("C_WaitRemoteCallResultMaxSec")).toInt());
    m_services.SetCanSelfStopWait(m_values.value(QStringLiteral("C_CanSelfStopWaitAsynCall")).toBool());
    const QString phone = m_values.value(QStringLiteral("C_BossMobilePhone")).toString().trimmed();
    if (phone != m_loadedBossPhone)
        m_services.UpdateServiceCorrData(QStringLiteral("BossMobilePhone"), phone);
    // A folder's row hands its value on only where that folder contributed it.
    if (Field(QStringLiteral("C_AutoUploadEmployeeItemTurnoverToSvr")))
        m_services.SetBackCalcUploadItemTurnover(m_values.value(QStringLiteral("C_AutoUploadEmployeeItemTurnoverToSvr")).toBool());
    if (Field(QStringLiteral("C_Material_InOut_Category_Day_AutoUpLoad")))
        m_services.SetInOutDayAutoUpload(m_values.value(QStringLiteral("C_Material_InOut_Category_Day_AutoUpLoad")).toBool());
    if (Field(QStringLiteral("C_AmountDiffNotValueMode")))
        m_services.SetAmountDiffNotValueMode(m_values.value(QStringLiteral("C_AmountDiffNotValueMode")).toInt());
    m_services.ReloadPrintSettings();
    // The answer compares the saved values with those of the last Load; the caller decides what to
    // do with it.
    return NeedsRestart();
}

// Looks only at rows marked for a restart and stops at the first that differs. Setting a value and
// then putting the old one back counts as no change.
bool TRuntimeParamModel::NeedsRestart() const
{
    for (const SettingField &f : m_fields) {
        if (!f.restart)
            continue;
        const QVariant now = m_values.value(f.name);
        // A secret is judged by its action and not by comparing texts: anything but "keep" counts
        // as changed, even if the same password was typed again.
        if (f.kind == SettingKind::Secret) {
            if (SettingRows::SecretAction(now) != SettingRows::SecretKeep)
                return true;
        } else if (f.kind == SettingKind::Text) {
            // Text rows are compared as strings, so a value read as the number 3 and a typed "3"
            // count as equal.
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
    // Format 2 gives 6 and format 4 gives 8. Every other number gives 5.8, including the 0 that
    // results when no format has been loaded.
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
    // Changes only the map: the width the user had entered is overwritten at once, but nothing is
    // stored before Save.
    m_values.insert(QStringLiteral("C_SaleBill_Width"), PaperWidthOfFormat(m_values.value(QStringLiteral("C_SaleBill_DefaultPrintFMT")).toInt()));
}

void TRuntimeParamModel::LoadPrintDefaults()
{
    // The chosen format itself is kept and decides the width; margins, blank rows and footer text
    // are then set to fixed values. The form has to read these rows again to show them.
    ApplyPrintFormatWidth();
    for (const char *name : {"C_SaleBill_LeftMargin", "C_SaleBill_RightMargin", "C_SaleBill_TopMargin", "C_SaleBill_BottomMargin"})
        m_values.insert(QLatin1String(name), 0.2);
    m_values.insert(QStringLiteral("C_SaleBill_NullRow"), 0);
    m_values.insert(QStringLiteral("C_PrintSaleFooterText"), QStringLiteral("多谢惠顾,欢迎再次光临!"));
}

void TRuntimeParamModel::SaveWeiXinMsgRemark()
{
    // Goes straight to the run parameter, without Check and outside the transaction that Save
    // opens. Other edits in the map stay unsaved.
    m_common.SetRunParam(QStringLiteral("WeiXinMsgRemark"), QString(), m_values.value(QStringLiteral("Memo_WeiXinMsgRemark")).toString());
}

} // namespace quellix
