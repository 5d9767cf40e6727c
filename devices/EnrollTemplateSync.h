#pragma once

#include <QString>

#include <functional>

namespace quellix {

class IEnrollRemote;
class Tdm_DAO;

// Brings the local member templates (owner kind 3) in line with the chain's
// server: local templates the server no longer has are deleted, and those
// missing here or stored differently are downloaded. The other owner kinds
// are never touched. Each step is shown and paused on through the slots.
class EnrollTemplateSync
{
public:
    EnrollTemplateSync(Tdm_DAO &dao, IEnrollRemote &remote);

    // The window showing the work: each step's text and the pause before it.
    std::function<void(const QString &text)> ShowInfo;
    std::function<void(int msec)> Wait;
    // Why the work stopped early (empty when it ran through).
    const QString &StoppedBy() const { return m_stoppedBy; }

    void Run();

private:
    void step(const QString &text, int waitBefore);

    Tdm_DAO &m_dao;
    IEnrollRemote &m_remote;
    QString m_stoppedBy;
};

} // namespace quellix
