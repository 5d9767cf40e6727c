#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace quellix {

// The record of one installation of an upgrade package, written beside the
// program before the first file is touched and removed when the last one is
// in place. A run that was killed part-way leaves it behind, and the next
// start reads it to finish the installation or to take it back, so the
// program's folder never stays a mix of old and new files.
//
// Each new file is first written beside its target ("<name>.new-<tag>"),
// each old one is kept (linked or copied) in the rollback folder before the
// new one takes its name by rename(2). Whether a name is done is therefore
// read from the disk itself: its staged file is gone. Every step below can be
// repeated after a kill at any point and ends in the same place.
class UpgradeJournal
{
public:
    enum class State {
        Prepared,     // the new files are being written; none is in place
        Staged,       // every new file is written and flushed: finish
        RollingBack   // the installation failed part-way: take it back
    };
    struct Entry
    {
        QString name;     // relative to the program's folder
        bool replaces;    // an old file had this name
    };
    // Called after every change on disk (the kill tests stop there).
    using Step = std::function<void()>;

    UpgradeJournal(QString installDir, QString rollbackDir, QString tag, QList<Entry> entries);

    static QString FileFor(const QString &installDir);
    // The journal left in installDir, if any; raises when it cannot be read.
    static std::optional<UpgradeJournal> Load(const QString &installDir);

    State state() const { return m_state; }
    const QList<Entry> &entries() const { return m_entries; }
    QString StagedName(const QString &name) const;
    QString Target(const QString &name) const;
    QString Kept(const QString &name) const;

    // Writes the journal in the given state, durably and in one step.
    void Save(State state);
    // Puts every staged file in place, keeping each old one first; lists the
    // added files for a later rollback. Raises on the first failure.
    void RollForward(const Step &step = {});
    // Takes every placed file back and removes the staged ones.
    void RollBack(const Step &step = {});
    // The installation is over either way.
    void Remove();

private:
    QString m_root;   // both end with '/'
    QString m_keep;
    QString m_tag;
    QList<Entry> m_entries;
    State m_state = State::Prepared;
};

} // namespace quellix
