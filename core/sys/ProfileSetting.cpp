/*
 * Converts between the text held in a settings row and typed values, following the coding and
 * default of its ProfileSetting. Readers fetch the text by id and fall back to the declared
 * default, itself kept as text and parsed by the same rules. Writers format their value and pass
 * it through WriteText, the one place that touches the store. No state is kept here between calls.
 */
#include "ProfileSetting.h"

#include "TDM_Model_BasicData_SystemProfile.h"

namespace quellix {

namespace {

QString defaultOf(const ProfileSetting &s) { return QString::fromUtf8(s.defaultText); }

// A default text that is no boolean counts as off.
bool defaultBool(const ProfileSetting &s) { return ProfileSettings::ParseBoolText(defaultOf(s), false); }

} // namespace

std::optional<bool> ProfileSettings::ParseGeneralBool(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    // Reached only when neither word matched, so "-1" and "0.5" give true, "0" gives false.
    double number = 0;
    if (TDM_Model_BasicData_SystemProfile::ParseFloat(t, &number))
        return number != 0;
    return std::nullopt;
}

bool ProfileSettings::ReadBool(const TDM_Model_BasicData_SystemProfile &store, const ProfileSetting &s)
{
    const QString v = store.GetValue(s.id).trimmed();
    switch (s.coding) {
    // Strict once filled: "true" or "-1" reads as off here, not as the default.
    case ProfileCoding::BoolBlankOn:
        return v.isEmpty() ? defaultBool(s) : v == QLatin1String("1");
    case ProfileCoding::BoolMinus1:
        return v.isEmpty() ? defaultBool(s) : ParseBoolText(v, defaultBool(s));
    default:
        if (v == QLatin1String("1"))
            return true;
        if (v == QLatin1String("0"))
            return false;
        return defaultBool(s);
    }
}

void ProfileSettings::WriteBool(TDM_Model_BasicData_SystemProfile &store, const ProfileSetting &s, bool on)
{
    // "-1" must stay with BoolMinus1: read back under Bool10 it would give the default, and under
    // BoolBlankOn off.
    const QString text = on ? (s.coding == ProfileCoding::BoolMinus1 ? QStringLiteral("-1") : QStringLiteral("1"))
                            : QStringLiteral("0");
    WriteText(store, s, text);
}

int ProfileSettings::ReadInt(const TDM_Model_BasicData_SystemProfile &store, const ProfileSetting &s)
{
    int fallback = 0;
    TDM_Model_BasicData_SystemProfile::ParseInt(defaultOf(s), &fallback);
    return store.GetInt(s.id, fallback);
}

void ProfileSettings::WriteInt(TDM_Model_BasicData_SystemProfile &store, const ProfileSetting &s, int value)
{
    WriteText(store, s, QString::number(value));
}

double ProfileSettings::ReadReal(const TDM_Model_BasicData_SystemProfile &store, const ProfileSetting &s)
{
    double fallback = 0;
    TDM_Model_BasicData_SystemProfile::ParseFloat(defaultOf(s), &fallback);
    return store.GetFloat(s.id, fallback);
}

void ProfileSettings::WriteReal(TDM_Model_BasicData_SystemProfile &store, const ProfileSetting &s, double value)
{
    WriteText(store, s, TDM_Model_BasicData_SystemProfile::FloatToText(value));
}

QString ProfileSettings::ReadText(const TDM_Model_BasicData_SystemProfile &store, const ProfileSetting &s)
{
    const QString v = store.GetValue(s.id);
    // Null and empty differ here: a stored blank or "  " returns "" instead of the default. Under
    // the other codings "" gives the default, while "  " comes back untrimmed.
    if (s.coding == ProfileCoding::TrimmedText)
        return v.isNull() ? defaultOf(s) : v.trimmed();
    return v.isEmpty() ? defaultOf(s) : v;
}

void ProfileSettings::WriteText(TDM_Model_BasicData_SystemProfile &store, const ProfileSetting &s, const QString &text)
{
    store.SetValue(s.id, QString::fromUtf8(s.category), QString::fromUtf8(s.key), text);
}

QTime ProfileSettings::ReadTime(const TDM_Model_BasicData_SystemProfile &store, const ProfileSetting &s)
{
    const QTime fallback = QTime::fromString(defaultOf(s), QStringLiteral("HH:mm:ss"));
    const QTime t = QTime::fromString(store.GetValue(s.id).trimmed(), QStringLiteral("HH:mm:ss"));
    // "24:00:00" is out of range and gives the default; if that is unreadable too, the caller gets
    // an invalid QTime.
    return t.isValid() ? t : fallback;
}

void ProfileSettings::WriteTime(TDM_Model_BasicData_SystemProfile &store, const ProfileSetting &s, const QTime &time)
{
    // Milliseconds are dropped. An invalid time formats as empty text, which ReadTime turns into
    // the default.
    WriteText(store, s, time.toString(QStringLiteral("HH:mm:ss")));
}

} // namespace quellix
