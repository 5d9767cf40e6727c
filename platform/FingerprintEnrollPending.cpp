/*
 * Refuses capture, binding and deletion alike by throwing NotYetProvided, so callers must be ready
 * for the exception.
 */
#include "FingerprintEnrollPending.h"

#include "core/tools/Exceptions.h"

namespace quellix {

void FingerprintEnrollPending::BeginEnroll(int, int) { throw NotYetProvided(); }

void FingerprintEnrollPending::AssignEnroll(int, int, int) { throw NotYetProvided(); }

void FingerprintEnrollPending::DeleteEnroll(int, int) { throw NotYetProvided(); }

} // namespace quellix
