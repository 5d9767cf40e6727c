#include "ApplicationScope.h"

#include <QApplication>

namespace quellix::fyndel {
namespace {

// QApplication keeps references to argc and argv for its whole life.
int g_argc = 1;
char g_arg0[] = "fyndel";
char *g_argv[] = {g_arg0, nullptr};

} // namespace

ApplicationScope::ApplicationScope()
{
    if (QCoreApplication::instance()) {
        m_canShowWidgets = qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
        return;
    }
    g_argc = 1;
    m_own = std::make_unique<QApplication>(g_argc, g_argv);
    // Our own application must not end the host when our last window closes.
    m_own->setQuitOnLastWindowClosed(false);
    m_canShowWidgets = true;
}

ApplicationScope::~ApplicationScope()
{
    if (m_own) {
        // Deferred deletions of this call's objects run before the
        // application goes away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_own.reset();
    }
}

} // namespace quellix::fyndel
