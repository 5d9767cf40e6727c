#include "FingerprintReaderPending.h"

// The stand-in has no state of its own; this file gives the platform library
// its object code until the device drivers arrive.
