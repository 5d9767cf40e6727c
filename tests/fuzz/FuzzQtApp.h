#pragma once

#include <QCoreApplication>

// Targets whose code uses timers, queued calls or threads need the
// application object before the first input.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}
