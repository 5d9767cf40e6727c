#include "QuellixApplication.h"

#include "core/gui/MessageService.h"
#include "core/sys/TDMSys.h"
#include "core/tools/Exceptions.h"

namespace quellix {

QuellixApplication::QuellixApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool QuellixApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        if (m_sys)
            m_sys->AppException(e);
        else
            MessageService::information(UserText(e), QStringLiteral("提示"), nullptr);
    }
    return false;
}

} // namespace quellix
