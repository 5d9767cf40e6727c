#pragma once

#include <QByteArray>
#include <QList>

namespace quellix::fyndel {

// Puts back what a call may change in the host's process: the C locale
// (a widget application sets it from the environment, and the host's
// printf would then write "1,50") and the environment variables (toolkit
// code sets and clears some). Taken when constructed, restored when freed.
class ProcessStateGuard
{
public:
    ProcessStateGuard();
    ~ProcessStateGuard();
    ProcessStateGuard(const ProcessStateGuard &) = delete;
    ProcessStateGuard &operator=(const ProcessStateGuard &) = delete;

    // "NAME=value" for every variable of the process, in no fixed order.
    static QList<QByteArray> environment();

private:
    QByteArray m_locale;
    QList<QByteArray> m_environment;
};

} // namespace quellix::fyndel
