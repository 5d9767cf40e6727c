#include "QuellixApplication.h"

#include "Exceptions.h"
#include "ShellMessages.h"
#include "TDMSys.h"

namespace quellix {

QuellixApplication::QuellixApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool QuellixApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        if (m_sys)
            m_sys->AppException(QStringLiteral("Exception"), e.message());
        else
            ShellMessages::Show(nullptr, e.message());
    } catch (const std::exception &e) {
        if (m_sys)
            m_sys->AppException(QStringLiteral("std::exception"), QString::fromUtf8(e.what()));
        else
            ShellMessages::Show(nullptr, QString::fromUtf8(e.what()));
    }
    return false;
}

} // namespace quellix
