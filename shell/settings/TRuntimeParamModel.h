#pragma once

#include "core/common/SettingRows.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>

namespace quellix {

class TDMSys;
class Tdm_Common;
class RuntimeParamServices;

// The settings form's values without the widgets: which settings the pages
// edit, loading them from their owners, the dependent controls, the checks,
// saving through the owners with the immediate effects, and the restart
// rule. The form only mirrors these values in its controls. The rows of
// other folders' settings come from their contributions (the services'
// list); the model keeps the system's own.
class TRuntimeParamModel : public SettingPages
{
public:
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
    // check's message (nothing written) or a writer's failure: the save is
    // then not kept at all, or, where the database refused its end and
    // config.ini could not be put back, the message says what was kept.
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
    void addAttendancePage();
    void addOtherPages();
    int choiceToSave(const SettingField &field, const QVariant &value) const;
    void writeComposites();
    void writeFields();
    void forgetUnsaved();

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
