#pragma once

#include "core/sys/ProfileSetting.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>

namespace quellix {

class TDMSys;
class Tdm_Common;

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

// The pages of the settings form, in the order of its tabs.
struct SettingPages
{
    enum Page {
        PageBasic, PageStaff, PageMember, PageAttendance, PagePrint, PageEnroll, PageNetwork, PageStock,
        PageRemind, PageCustomerDisplay, PageVisualCard, PageGeneral, PageCount
    };
};

// One control of the settings form: its page, its place on the page and its
// group, its caption, the values it offers, and how its value is read from
// and written to the module that owns the setting. A field without a writer
// is saved by a composite writer of the form's model (settings stored
// several to a text).
struct SettingField
{
    QString name;
    QString caption;
    int page = 0;
    int place = 0;              // where on its page, smallest first
    QString group;
    SettingKind kind = SettingKind::Check;
    QList<QPair<QString, int>> choices;
    bool priceCategoryChoices = false; // choices: the ten item price categories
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

// How a boolean run parameter is written; every kind reads all three.
enum class RunBool { OneZero, Words, MinusOne };

// Writes the rows of one owner into the settings form's list: each row takes
// the current page, group and the next place of the page. The makers read
// and write a settings row through ProfileSettings, a run parameter through
// the common services, or take a reader and writer as they are.
class SettingRows : public SettingPages
{
public:
    SettingRows(TDMSys &sys, Tdm_Common &common, QList<SettingField> &out) : sys(sys), common(common), m_out(out) {}

    TDMSys &sys;
    Tdm_Common &common;
    int page = 0;
    QString group;
    int place = 0;

    // Moves to a place of a page; the group starts empty.
    void At(int atPage, int atPlace)
    {
        page = atPage;
        place = atPlace;
        group.clear();
    }
    SettingField &add(SettingField field);
    SettingField &last() { return m_out.last(); }

    SettingField base(const QString &name, const QString &caption, SettingKind kind) const;
    SettingField custom(const QString &name, const QString &caption, SettingKind kind, std::function<QVariant()> read,
                        std::function<void(const QVariant &)> write) const;
    SettingField rowCheck(const QString &name, const QString &caption, const ProfileSetting &s) const;
    SettingField rowInt(const QString &name, const QString &caption, const ProfileSetting &s,
                        SettingKind kind = SettingKind::Int) const;
    SettingField rowChoice(const QString &name, const QString &caption, const ProfileSetting &s,
                           QList<QPair<QString, int>> choices, int unlistedSaves,
                           SettingKind kind = SettingKind::Choice) const;
    SettingField rowReal(const QString &name, const QString &caption, const ProfileSetting &s, double minimum,
                         double maximum, double step, int decimals = 2) const;
    SettingField rowText(const QString &name, const QString &caption, const ProfileSetting &s, int maxLength = 0) const;
    SettingField runCheck(const QString &name, const QString &caption, const QString &param, RunBool coding,
                          const QString &defaultText) const;
    SettingField runText(const QString &name, const QString &caption, const QString &param,
                         const QString &defaultText) const;
    SettingField label(const QString &name, const QString &caption) const { return base(name, caption, SettingKind::Label); }
    SettingField button(const QString &name, const QString &caption) const { return base(name, caption, SettingKind::Button); }

    static QString RunBoolText(RunBool coding, bool on);
    static QList<QPair<QString, int>> Numbered(const QStringList &captions, int first = 0);
    static QStringList ComPorts(int count);
    static SettingField WithRestart(SettingField f);
    static SettingField WithRange(SettingField f, double minimum, double maximum);
    static SettingField WithHint(SettingField f, const QString &hint);

    // A secret's value in the form: whether one is set, and what the save does
    // with it ("keep", "replace" with the typed text, "clear").
    static inline const QString SecretKeep = QStringLiteral("keep");
    static inline const QString SecretReplace = QStringLiteral("replace");
    static inline const QString SecretClear = QStringLiteral("clear");
    static QVariant SecretValue(bool set)
    {
        return QVariantMap{{QStringLiteral("set"), set}, {QStringLiteral("action"), SecretKeep}};
    }
    static QString SecretAction(const QVariant &v) { return v.toMap().value(QStringLiteral("action"), SecretKeep).toString(); }
    static QString SecretText(const QVariant &v) { return v.toMap().value(QStringLiteral("text")).toString(); }

private:
    QList<SettingField> &m_out;
};

// What a folder gives the settings form: its own rows, each on its page and
// place. Start-up hands every folder's contribution to the form.
class ISettingsContribution
{
public:
    virtual ~ISettingsContribution() = default;
    virtual void AddSettingRows(SettingRows &rows) = 0;
};

} // namespace quellix
