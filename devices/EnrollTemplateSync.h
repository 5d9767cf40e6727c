#pragma once

#include <QString>

#include <functional>

namespace quellix {

class Tdm_DAO;

// Brings the local member templates (owner kind 3) in line with the chain's
// server: local templates the server no longer has are deleted, and those
// missing here or stored differently are downloaded. The other owner kinds
// are never touched. Each step is shown and paused on through the slots.
class EnrollTemplateSync
{
public:
    struct Remote
    {
        // Record set of intEnrollID, intCheckWord, intOrder of the kind.
        std::function<QString(int type)> GetEnrollCheckWordSet;
        // A root with Type, IdentityID and EnrollData (Base64).
        std::function<QString(int enrollId)> EnrollLoad;
    };

    EnrollTemplateSync(Tdm_DAO &dao, Remote remote);

    std::function<void(const QString &text)> ShowInfo;
    std::function<void(int msec)> Wait;
    // Why the work stopped early (empty when it ran through).
    const QString &StoppedBy() const { return m_stoppedBy; }

    void Run();

private:
    void step(const QString &text, int waitBefore);

    Tdm_DAO &m_dao;
    Remote m_remote;
    QString m_stoppedBy;
};

} // namespace quellix
