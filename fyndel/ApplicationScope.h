#pragma once

#include "ProcessStateGuard.h"

#include <memory>

class QApplication;

namespace quellix::fyndel {

// Gives one call of the library a widget application: the host's when it has
// one, else one of our own that lives exactly as long as the scope, so that a
// plain C host gets back a process without Qt state in it. The host's locale
// and environment are put back when the scope ends, whoever changed them.
class ApplicationScope
{
public:
    ApplicationScope();
    ~ApplicationScope();
    ApplicationScope(const ApplicationScope &) = delete;
    ApplicationScope &operator=(const ApplicationScope &) = delete;

    // False when the host runs a Qt core application without widgets: no
    // window can be shown in that process.
    bool canShowWidgets() const { return m_canShowWidgets; }

private:
    // Declared first so that it is restored after the application is gone.
    ProcessStateGuard m_processState;
    std::unique_ptr<QApplication> m_own;
    bool m_canShowWidgets = false;
};

} // namespace quellix::fyndel
