#pragma once

#include "core/tools/ReplacingFile.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quellix {

// A Windows-style INI file in the system's code page (GBK): config.ini and
// secrets.ini. Section and key names compare without case and the first
// match wins, as the workstation tools that edit these files expect. The
// parsed file is kept per process and written through; every call checks
// the file's identity, size and times, so a change made by hand or by
// another process still takes effect at once. A write changes only the one
// line it concerns: anything else in the file, even bytes that are not
// text, stays as it was. Safe to use from any thread.
class IniFile
{
public:
    // `privateFile`: the file holds secrets and is kept readable by its owner only.
    explicit IniFile(QString path, bool privateFile = false);

    const QString &path() const { return m_path; }

    // The stored text of the key, trimmed, a quoted value unquoted; nothing
    // when the section or key is absent (or the file cannot be read).
    std::optional<QString> value(const QString &section, const QString &key) const;

    // The stored text when the key is present (a present empty key gives '');
    // otherwise the key is written with an empty value, so the file shows
    // every key the program reads, and `defaultValue` is returned. Raises
    // when that write fails.
    QString read(const QString &section, const QString &key, const QString &defaultValue = {}) const;

    // Writes the value, creating the file, the section or the key as needed.
    // The file is replaced atomically; on failure (read-only folder, disk
    // full) it raises Exception with the system's reason and the file stays
    // as it was. Line breaks in the value become blanks.
    void write(const QString &section, const QString &key, const QString &value) const;

    struct Setting
    {
        QString section;
        QString key;
        QString value;
    };
    // Writes a set of values in one replacement of the file: on failure
    // none of them is written.
    void write(const QList<Setting> &settings) const;

    // Holds back the writes this thread makes to any IniFile while it
    // lives, so that the changes several callers make reach each file in
    // one replacement. Reads on the thread see the held values. prepare()
    // writes and syncs each new file beside its target (where a full disk
    // refuses); commit() then puts them in place, which takes no space, so
    // a caller can end another store's write between the two. Without
    // commit() nothing is changed.
    class Held
    {
    public:
        Held();
        ~Held();
        Held(const Held &) = delete;
        Held &operator=(const Held &) = delete;
        void prepare();
        void commit();

    private:
        friend class IniFile;
        struct File
        {
            QString path;
            bool privateFile = false;
            QList<Setting> changes;
            QByteArray content;
            std::unique_ptr<ReplacingFile> staged;
        };
        std::vector<File> m_files;
        Held *m_outer = nullptr;
        bool m_holding = true;
        File &file(const QString &path, bool privateFile);
        const QString *held(const QString &path, const QString &section, const QString &key) const;
        void release();
    };

private:
    QString m_path;
    bool m_private;
};

} // namespace quellix
