/*
 * Builds the fields of the settings form and appends them to the caller's list. A maker such as
 * rowInt or runText starts from base(), which stamps the current page and group, and binds a
 * reader and a writer to the setting; add() then gives the field its place. So page and group
 * count at the moment the maker runs, the place at the moment of add(). Values are not read here:
 * the bound functions go to the profile or the run parameters each time they are called.
 */
#include "SettingRows.h"

#include "Tdm_Common.h"
#include "core/sys/TDMSys.h"

namespace quellix {

using P = ProfileSettings;

SettingField &SettingRows::add(SettingField field)
{
    // The place is given before the counter moves on: after At(page, 10) two added fields get 10
    // and 11.
    field.place = place++;
    m_out.append(std::move(field));
    // The reference points into the list, so a later append may leave it dangling; use it before
    // adding the next field.
    return m_out.last();
}

SettingField SettingRows::base(const QString &name, const QString &caption, SettingKind kind) const
{
    SettingField f;
    f.name = name;
    f.caption = caption;
    f.page = page;
    f.group = group;
    f.kind = kind;
    return f;
}

SettingField SettingRows::custom(const QString &name, const QString &caption, SettingKind kind,
                                 std::function<QVariant()> read, std::function<void(const QVariant &)> write) const
{
    SettingField f = base(name, caption, kind);
    f.read = std::move(read);
    f.write = std::move(write);
    return f;
}

SettingField SettingRows::rowCheck(const QString &name, const QString &caption, const ProfileSetting &s) const
{
    // Captures the address of the TDMSys itself, not this, so the field may outlive the
    // SettingRows that made it but not the TDMSys. The setting is copied into both functions.
    TDMSys *y = &sys;
    return custom(name, caption, SettingKind::Check, [y, s] { return P::ReadBool(y->SystemProfile(), s); },
                  [y, s](const QVariant &v) { P::WriteBool(y->SystemProfile(), s, v.toBool()); });
}

// Sets no range, so the field keeps the defaults 0 to 1e9; a setting with negative values needs
// WithRange.
SettingField SettingRows::rowInt(const QString &name, const QString &caption, const ProfileSetting &s, SettingKind kind) const
{
    TDMSys *y = &sys;
    return custom(name, caption, kind, [y, s] { return P::ReadInt(y->SystemProfile(), s); },
                  [y, s](const QVariant &v) { P::WriteInt(y->SystemProfile(), s, v.toInt()); });
}

SettingField SettingRows::rowChoice(const QString &name, const QString &caption, const ProfileSetting &s,
                                    QList<QPair<QString, int>> choices, int unlistedSaves, SettingKind kind) const
{
    // Going through rowInt, the row reads and writes the number of a choice, not its caption.
    SettingField f = rowInt(name, caption, s, kind);
    f.choices = std::move(choices);
    f.unlistedSaves = unlistedSaves;
    return f;
}

SettingField SettingRows::rowReal(const QString &name, const QString &caption, const ProfileSetting &s, double minimum,
                                  double maximum, double step, int decimals) const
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

SettingField SettingRows::rowText(const QString &name, const QString &caption, const ProfileSetting &s, int maxLength) const
{
    TDMSys *y = &sys;
    SettingField f = custom(name, caption, SettingKind::Text, [y, s] { return P::ReadText(y->SystemProfile(), s); },
                            [y, s](const QVariant &v) { P::WriteText(y->SystemProfile(), s, v.toString()); });
    f.maxLength = maxLength;
    return f;
}

SettingField SettingRows::runCheck(const QString &name, const QString &caption, const QString &param, RunBool coding,
                                   const QString &defaultText) const
{
    Tdm_Common *c = &common;
    return custom(
        name, caption, SettingKind::Check,
        [c, param, defaultText] {
            // The default text is used twice: GetRunParam gets it as it stands, and its own parsed
            // value is the second argument for parsing the result.
            return P::ParseBoolText(c->GetRunParam(param, defaultText), P::ParseBoolText(defaultText, false));
        },
        [c, param, coding, defaultText](const QVariant &v) { c->SetRunParam(param, defaultText, RunBoolText(coding, v.toBool())); });
}

SettingField SettingRows::runText(const QString &name, const QString &caption, const QString &param,
                                  const QString &defaultText) const
{
    Tdm_Common *c = &common;
    return custom(name, caption, SettingKind::Text, [c, param, defaultText] { return c->GetRunParam(param, defaultText); },
                  [c, param, defaultText](const QVariant &v) { c->SetRunParam(param, defaultText, v.toString()); });
}

// The coding matters for writing alone: true becomes "true" under Words, "-1" under MinusOne and
// "1" otherwise.
QString SettingRows::RunBoolText(RunBool coding, bool on)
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

// Codes follow the order of the captions: three captions with first = 1 get 1, 2 and 3. A caption
// inserted in the middle shifts the codes after it, and with them the meaning of values already
// saved.
QList<QPair<QString, int>> SettingRows::Numbered(const QStringList &captions, int first)
{
    QList<QPair<QString, int>> list;
    for (int i = 0; i < captions.size(); ++i)
        list.append({captions.at(i), first + i});
    return list;
}

QStringList SettingRows::ComPorts(int count)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list << QStringLiteral("COM%1").arg(i);
    return list;
}

// Like the other With... helpers it changes its own copy, so the returned field is the one to pass
// to add().
SettingField SettingRows::WithRestart(SettingField f)
{
    f.restart = true;
    return f;
}

SettingField SettingRows::WithRange(SettingField f, double minimum, double maximum)
{
    f.minimum = minimum;
    f.maximum = maximum;
    return f;
}

SettingField SettingRows::WithHint(SettingField f, const QString &hint)
{
    f.hint = hint;
    return f;
}

} // namespace quellix
