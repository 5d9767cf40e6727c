/*
 * Describes the card reader and visual-card rows of the settings form, giving each stored setting
 * a caption, a kind and a pair of read and write functions. Reader rows go through the local
 * helper ini, which adds the restart mark. Statements on m.last() refine the row just added, so
 * they must stay directly behind it. The functions reach TDMSys or VisualCardSettings when they
 * are called, not while the rows are being built.
 */
#include "VisualCardSettingRows.h"

#include "VisualCardSettings.h"
#include "core/common/Tdm_Common.h"
#include "core/sys/TDMSys.h"

namespace quellix {

void VisualCardSettingRows::AddSettingRows(SettingRows &m)
{
    // The read and write functions copy this pointer, so they do not depend on m after this method
    // returns; the TDMSys object has to outlive the rows.
    TDMSys *y = &m.sys;
    // The card reader.
    m.At(SettingPages::PageMember, 300);
    m.group = QStringLiteral("刷卡");
    const auto ini = [&](const char *name, const char *caption, SettingKind kind, std::function<QVariant()> read,
                         std::function<void(const QVariant &)> write) {
        m.add(SettingRows::WithRestart(m.custom(QString::fromUtf8(name), QString::fromUtf8(caption), kind, std::move(read), std::move(write))));
    };
    // With the RCPV11 printer reading cards on its own RF module the reader is that module.
    ini("C_CardDeviceType", "刷卡设备类型", SettingKind::Choice,
        [y] { return VisualCardSettings::GetDevice(*y) == 2 && VisualCardSettings::GetUseRfidCard(*y) ? 5 : y->GetCardDeviceType(); },
        [y](const QVariant &v) { y->SetCardDeviceType(v.toInt()); });
    // Positions in this list are the stored device types, counted from 0: 磁卡机 is 2 and YP-330U-M1
    // is 6. Inserting or reordering entries would change the meaning of saved settings.
    m.last().choices = SettingRows::Numbered({QStringLiteral("无设备"), QStringLiteral("HY14s"), QStringLiteral("磁卡机"), QStringLiteral("HCE-201"),
                                        QStringLiteral("WSR-M1"), QStringLiteral("荣大IC卡-M1"), QStringLiteral("YP-330U-M1")});
    ini("C_ComPortIndex", "COM端口", SettingKind::Choice, [y] { return y->GetComPortIndex(); },
        [y](const QVariant &v) { y->SetComPortIndex(v.toInt()); });
    // Counted from 1, so COM1 is stored as 1.
    m.last().choices = SettingRows::Numbered(SettingRows::ComPorts(10), 1);
    m.last().unlistedSaves = 1;
    ini("C_ComBaudRate", "波特率", SettingKind::Int, [y] { return y->GetComBaudRate(); }, [y](const QVariant &v) { y->SetComBaudRate(v.toInt()); });
    m.last().minimum = 1;
    ini("C_ComDataBits", "数据位", SettingKind::Int, [y] { return y->GetComDataBits(); }, [y](const QVariant &v) { y->SetComDataBits(v.toInt()); });
    m.last().minimum = 1;
    ini("C_ComStopBits", "停止位", SettingKind::Int, [y] { return y->GetComStopBits(); }, [y](const QVariant &v) { y->SetComStopBits(v.toInt()); });
    m.last().minimum = 1;
    ini("C_CardType", "IC卡类型", SettingKind::Choice, [y] { return y->GetCardType(); }, [y](const QVariant &v) { y->SetCardType(v.toInt()); });
    m.last().choices = SettingRows::Numbered({QStringLiteral("未知卡类型"), QStringLiteral("CPU"), QStringLiteral("4442_4443"),
                                        QStringLiteral("4418_4428"), QStringLiteral("AT24C")});
    m.last().unlistedSaves = 2;
    m.last().alwaysDisabled = true;
    // The card keys are write-only: typed as hexadecimal pairs, stored
    // scrambled in secrets.ini, never shown again.
    ini("C_ICCardWritePwd", "IC卡写卡密码", SettingKind::Secret, [y] { return SettingRows::SecretValue(!y->GetICCardWritePwd().isEmpty()); },
        [y](const QVariant &v) {
            // Keep leaves the stored key alone, Replace stores the typed text, and any other
            // action passes an empty text. The read side reveals just whether a key is set.
            if (SettingRows::SecretAction(v) != SettingRows::SecretKeep)
                y->StoreTypedICCardWritePwd(SettingRows::SecretAction(v) == SettingRows::SecretReplace ? SettingRows::SecretText(v) : QString());
        });
    ini("C_ICCardOldPwd", "IC卡旧密码", SettingKind::Secret, [y] { return SettingRows::SecretValue(!y->GetICCardOldPwd().isEmpty()); },
        [y](const QVariant &v) {
            if (SettingRows::SecretAction(v) != SettingRows::SecretKeep)
                y->StoreTypedICCardOldPwd(SettingRows::SecretAction(v) == SettingRows::SecretReplace ? SettingRows::SecretText(v) : QString());
        });
    ini("C_EnterAfterMag", "磁卡刷卡后自动回车", SettingKind::Check, [y] { return y->GetEnterAfterMag(); },
        [y](const QVariant &v) { y->SetEnterAfterMag(v.toBool()); });
    // The caption asks whether the password check may be skipped, and the value is passed on
    // uninverted: ticked stores true.
    ini("C_CardPwdProtect", "IC卡刷卡后,是否不用检验密码", SettingKind::Check, [y] { return y->GetCardPwdProtect(); },
        [y](const QVariant &v) { y->SetCardPwdProtect(v.toBool()); });
    ini("C_CanCardMulitMake", "相同卡号能进行多次制卡", SettingKind::Check, [y] { return y->GetCardCanMultiMake(); },
        [y](const QVariant &v) { y->SetCardCanMultiMake(v.toBool()); });

    // The visual card: its device and the buttons of its formats and options.
    m.At(SettingPages::PageVisualCard, 100);
    m.add(SettingRows::WithRestart(m.custom(QStringLiteral("C_VisualCardDevice"), QStringLiteral("设备："), SettingKind::Choice,
                             [y] { return VisualCardSettings::GetDevice(*y); }, [y](const QVariant &v) { VisualCardSettings::SetDevice(*y, v.toInt()); })));
    // The value 2 of this list is the one that the reader type row tests for together with
    // UseRfidCard.
    m.last().choices = SettingRows::Numbered({QStringLiteral("无"), QStringLiteral("思达(Star TCP)"), QStringLiteral("荣大(RD VCP)")});
    m.place = 102;
    // Buttons store nothing, so they are added without the restart mark.
    m.add(m.button(QStringLiteral("btnVisualCard_PrintFmt_Set"), QStringLiteral("设置打印格式")));
    m.add(m.button(QStringLiteral("btnVCOption"), QStringLiteral("设备参数配制")));
}

} // namespace quellix
