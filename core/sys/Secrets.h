#pragma once

#include "IniFile.h"

#include <QString>

#include <QList>

#include <functional>
#include <utility>

namespace quellix {

// The keys and passwords that the program once built in or kept scrambled,
// held in secrets.ini beside config.ini, readable by its owner only. Each
// known name has the built-in value as its default, so peers and stored data
// keep working until a shop changes it. Values are never logged or shown:
// this class offers no way to list or print them.
class Secrets
{
public:
    // Section of secrets.ini that holds every value.
    static constexpr const char *Section = "Secrets";

    // Names of the values the core services keep here.
    static constexpr const char *DatabasePassword = "DatabasePassword";   // backups and the second connection
    static constexpr const char *ProtectKey = "ProtectKey";               // key of the protected-value scrambler
    static constexpr const char *CardKeyScrambleKey = "CardKeyScrambleKey"; // unscrambles [CardDevice] ICCardWritePwd
    static constexpr const char *DefaultCardKey = "DefaultCardKey";       // 6 bytes as 12 hexadecimal digits
    static constexpr const char *WebUserName = "WebUserName";             // the shop's online account
    static constexpr const char *WebPassword = "WebPassword";

    // secrets.ini in the program's home.
    Secrets();
    explicit Secrets(QString path);

    const QString &path() const { return m_file.path(); }

    // The stored value, else the built-in default of a known name, else ''.
    QString value(const QString &name) const;
    // The stored value, else `defaultValue` (for names other modules own).
    QString value(const QString &name, const QString &defaultValue) const;
    // Stores the value; the file is created with mode 0600. Raises when the
    // file cannot be written, without the value in the message.
    void setValue(const QString &name, const QString &value);
    // Stores the values that belong together in one replacement of the
    // file: on failure none of them is stored.
    void setValues(const QList<std::pair<QString, QString>> &values);

    // The stored value; without one (or an empty one) `make` gives the value,
    // which is stored first, so the installation keeps what it got once and
    // no value written in the program works as a key. Raises when it cannot
    // be stored.
    QString valueMadeOnce(const QString &name, const std::function<QString()> &make);
    // `bytes` random bytes from the system's generator as upper-case hex.
    static QString RandomHex(int bytes);
    // A random key in GUID form (8-4-4-4-12 upper-case hex digits), in
    // braces when asked.
    static QString RandomGuid(bool braces);

    // The built-in default of a known name ('' for others).
    static QString builtInDefault(const QString &name);

private:
    void keepPrivate() const;

    IniFile m_file;
};

} // namespace quellix
