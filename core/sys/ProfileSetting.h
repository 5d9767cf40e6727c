#pragma once

#include <QString>
#include <QTime>

#include <optional>

namespace quellix {

class TDM_Model_BasicData_SystemProfile;

// How a settings row keeps its value. Each area's rows keep the encoding
// their owner has always written, so a reader of one area never guesses.
enum class ProfileCoding {
    Bool10,       // "1" on, "0" off, anything else the default
    BoolBlankOn,  // empty reads as the default, otherwise only "1" is on
    BoolMinus1,   // written "-1"/"0"; any non-zero number or "true" is on, empty the default
    Int,          // decimal integer; empty or malformed the default
    Real,         // decimal number with "." ; empty or malformed the default
    Text,         // as stored; empty the default
    TrimmedText,  // as stored, trimmed; missing the default, blank stays blank
    Time,         // "HH:mm:ss"; unreadable the default
};

// One settings row of BasicData_SystemProfile as its owning area declares it:
// the fixed id, the category and key a missing row is appended with, the
// encoding and what a missing or unreadable value reads as.
struct ProfileSetting
{
    int id;
    const char *category;
    const char *key;
    ProfileCoding coding;
    const char *defaultText;
};

// Typed reading and writing of declared settings rows. Every writer stores
// the value even when it did not change and appends a missing row.
class ProfileSettings
{
public:
    ProfileSettings() = delete;

    static bool ReadBool(const TDM_Model_BasicData_SystemProfile &store, const ProfileSetting &s);
    static void WriteBool(TDM_Model_BasicData_SystemProfile &store, const ProfileSetting &s, bool on);
    static int ReadInt(const TDM_Model_BasicData_SystemProfile &store, const ProfileSetting &s);
    static void WriteInt(TDM_Model_BasicData_SystemProfile &store, const ProfileSetting &s, int value);
    static double ReadReal(const TDM_Model_BasicData_SystemProfile &store, const ProfileSetting &s);
    static void WriteReal(TDM_Model_BasicData_SystemProfile &store, const ProfileSetting &s, double value);
    static QString ReadText(const TDM_Model_BasicData_SystemProfile &store, const ProfileSetting &s);
    static void WriteText(TDM_Model_BasicData_SystemProfile &store, const ProfileSetting &s, const QString &text);
    static QTime ReadTime(const TDM_Model_BasicData_SystemProfile &store, const ProfileSetting &s);
    static void WriteTime(TDM_Model_BasicData_SystemProfile &store, const ProfileSetting &s, const QTime &time);

    // The general boolean reading of run parameters and row 917 (Delphi's
    // StrToBool): a number is on when not zero, the words true and false
    // count without case; other text reads as nothing.
    static std::optional<bool> ParseGeneralBool(const QString &text);
    static bool ParseBoolText(const QString &text, bool defaultValue) { return ParseGeneralBool(text).value_or(defaultValue); }
};

} // namespace quellix
