#pragma once

#include <memory>

class QApplication;

namespace quellix {

// Gives one call of the library a widget application: the host's when it has
// one, else one of our own that lives exactly as long as the scope, so that a
// plain C host gets back a process without Qt state in it.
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
    std::unique_ptr<QApplication> m_own;
    bool m_canShowWidgets = false;
};

} // namespace quellix
