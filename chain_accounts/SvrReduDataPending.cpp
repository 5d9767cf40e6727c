/*
 * Refuses each request for a mirror table download by throwing NotYetProvided.
 */
#include "SvrReduDataPending.h"

#include "core/tools/Exceptions.h"

namespace quellix {

void SvrReduDataPending::DownloadTableSet(int)
{
    throw NotYetProvided();
}

} // namespace quellix
