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
    } catch (const Exception &e) {
        if (m_sys)
            m_sys->AppException(QStringLiteral("Exception"), e.message());
        else
            MessageService::information(e.message(), QStringLiteral("提示"), nullptr);
    } catch (const std::exception &e) {
        if (m_sys)
            m_sys->AppException(QStringLiteral("std::exception"), QString::fromUtf8(e.what()));
        else
            MessageService::information(QString::fromUtf8(e.what()), QStringLiteral("提示"), nullptr);
    }
    return false;
}

} // namespace quellix
