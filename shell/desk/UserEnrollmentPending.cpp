/*
 * Assigning and capturing throw NotYetProvided, while the session calls are empty bodies in the
 * header.
 */
#include "UserEnrollmentPending.h"

#include "core/tools/Exceptions.h"

namespace quellix {

void UserEnrollmentPending::AssignEnroll(int, int, int) { throw NotYetProvided(); }

int UserEnrollmentPending::CaptureEnroll(int, int, QWidget *) { throw NotYetProvided(); }

} // namespace quellix
