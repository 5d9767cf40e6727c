/*
 * Runs a callback and turns its exceptions into false, reporting each failure through
 * MessageService unless the callback ended in EAbort.
 */
#include "SilentAbort.h"

#include "core/tools/Exceptions.h"
#include "MessageService.h"

namespace quellix {

bool SilentAbort::run(const std::function<void()> &work, QWidget *parent)
{
    try {
        work();
        return true;
    } catch (const EAbort &) {
        // Stands first, so an abort stays silent whatever base class EAbort has.
        return false;
    } catch (const Exception &e) {
        MessageService::error(e.message(), QString(), parent);
    } catch (const std::exception &e) {
        MessageService::error(QString::fromLocal8Bit(e.what()), QString(), parent);
    }
    return false;
}

void SilentAbort::Abort()
{
    throw EAbort();
}

} // namespace quellix
