#pragma once

#include <QCoreApplication>

// Targets whose code uses timers, queued calls or threads need the
// application object before the first input. A target whose set-up is slow
// (a database built from the upgrade script) does it here as well, through
// FuzzSetUp, so that its first input is timed like every other.
namespace fuzz {
inline void (*FuzzSetUp)() = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    if (fuzz::FuzzSetUp)
        fuzz::FuzzSetUp();
    return 0;
}
