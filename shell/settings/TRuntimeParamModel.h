#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>

namespace quellix {

class TDMSys;
class Tdm_Common;
struct RuntimeParamServices;

// The kinds of control a setting is edited with.
enum class SettingKind {
    Check,   // bool
    Choice,  // int code out of `choices`, in a drop-down list
    Radio,   // int code out of `choices`, as option buttons
    Int,     // int in [minimum, maximum]
    Real,    // double in [minimum, maximum]
    Text,    // QString
    Memo,    // QString over several lines
    Path,    // QString shown read-only, changed by a folder chooser
    Time,    // QTime
    Secret,  // write-only: QVariantMap {set, action ("keep", "replace", "clear"), text}
    Label,   // an explanation, no value
    Button,  // an action of the page, no value
};

// One control of the settings form: its page and group, its caption, the
// values it offers, and how its value is read from and written to the
// module that owns the setting. A field without a writer is saved by a
// composite writer of the model (settings stored several to a text).
struct SettingField
{
    QString name;
    QString caption;
    int page = 0;
    QString group;
    SettingKind kind = SettingKind::Check;
    QList<QPair<QString, int>> choices;
    int unlistedSaves = 0;      // what a choice saves while nothing is selected
    double minimum = 0;
    double maximum = 1e9;
    double step = 1;
    int decimals = 2;
    int maxLength = 0;          // text fields; 0 for no limit
    bool restart = false;       // a change needs the program restarted
    bool alwaysDisabled = false;
    QString hint;
    std::function<QVariant()> read;
    std::function<void(const QVariant &)> write;
};

// The settings form's values without the widgets: which settings the pages
// edit, loading them from their owners, the dependent controls, the checks,
// saving through the owners with the immediate effects, and the restart
// rule. The form only mirrors these values in its controls.
class TRuntimeParamModel
{
public:
    enum Page {
        PageBasic, PageStaff, PageMember, PageAttendance, PagePrint, PageEnroll, PageNetwork, PageStock,
        PageRemind, PageCustomerDisplay, PageVisualCard, PageGeneral, PageCount
    };
    static QStringList PageCaptions();

    TRuntimeParamModel(TDMSys &sys, Tdm_Common &common, RuntimeParamServices &services);

    const QList<SettingField> &Fields() const { return m_fields; }
    const SettingField *Field(const QString &name) const;

    // Reads every value from its owner and remembers what the restart rule
    // compares against.
    void Load();
    QVariant Value(const QString &name) const { return m_values.value(name); }
    void SetValue(const QString &name, const QVariant &value) { m_values.insert(name, value); }
    // Whether a control is enabled by the values of the controls it depends on.
    bool IsEnabled(const QString &name) const;

    // The first check that fails, '' when all pass; trims the common card
    // password as it goes.
    QString Check();
    // Checks, writes every setting through its owner, applies the immediate
    // effects; answers whether the program must be restarted. Raises the
    // check's message (nothing written) or a writer's failure.
    bool Save();
    // Whether a restart-relevant control shows a value other than at load.
    bool NeedsRestart() const;

    // Aids of the receipt page: the paper width of a print format, and the
    // default page of the chosen format.
    static double PaperWidthOfFormat(int format);
    void ApplyPrintFormatWidth();
    void LoadPrintDefaults();
    // Writes the WeChat remark at once (its own button, not the save).
    void SaveWeiXinMsgRemark();

    static QString RestartMessage() { return QStringLiteral("系统参数已修改,需要退出本系统,重新打开才能生效"); }
    static QString SecretShownText() { return QStringLiteral("已设置"); }

private:
    void build();
    void addBasicPage();
    void addStaffPages();
    void addMemberPages();
    void addOtherPages();
    void add(SettingField field);
    int choiceToSave(const SettingField &field, const QVariant &value) const;
    void writeComposites();

    TDMSys &m_sys;
    Tdm_Common &m_common;
    RuntimeParamServices &m_services;
    QList<SettingField> m_fields;
    QHash<QString, int> m_index;
    QHash<QString, QVariant> m_values;
    QHash<QString, QVariant> m_loaded;
    QString m_loadedBossPhone;
};

} // namespace quellix
