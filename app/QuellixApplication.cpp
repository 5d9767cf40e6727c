#include "QuellixApplication.h"

#include "core/gui/MessageService.h"
#include "core/sys/TDMSys.h"
#include "core/tools/Exceptions.h"

#include <QThreadPool>

namespace quellix {

QuellixApplication::QuellixApplication(int &argc, char **argv) : QApplication(argc, argv) { LimitPaintThreads(); }

void QuellixApplication::LimitPaintThreads()
{
    // Qt's raster painting hands every tall fill or blend to the global pool
    // in slices, one new thread per core: for windows of forms, starting and
    // waking those threads costs more than the slices save (a tenth of the
    // CPU to the log-in window). One helper does the slices in turn; the
    // pixels are the same. Nothing of ours uses the global pool.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
}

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
