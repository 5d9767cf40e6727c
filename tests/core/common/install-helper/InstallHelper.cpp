// The installation the kill test interrupts: runs one upgrade installation
// (or the repair at start) and kills itself with SIGKILL after the given
// change on disk, as a power cut or `kill -9` would stop the program. Prints
// how many changes it made when it is not killed.
//
//   upgrade_install_helper install <package.zip> <installDir> <rollbackDir> <killAfter>
//   upgrade_install_helper recover <installDir> <killAfter>
//
// killAfter 0: never.
#include "core/tools/Exceptions.h"
#include "core/common/OnlineUpgrader.h"

#include <QString>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace quellix;

int main(int argc, char **argv)
{
    const char *usage = "usage: upgrade_install_helper install <package> <dir> <rollback> <killAfter>\n"
                        "       upgrade_install_helper recover <dir> <killAfter>\n";
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        return 0;
    }
    const QString verb = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const bool install = verb == QLatin1String("install") && argc == 6;
    const bool recover = verb == QLatin1String("recover") && argc == 4;
    if (!install && !recover) {
        std::fputs(usage, stderr);
        return 2;
    }
    const long killAfter = std::atol(argv[argc - 1]);
    long steps = 0;
    auto step = [&] {
        if (++steps == killAfter)
            std::raise(SIGKILL);
    };
    try {
        if (install) {
            OnlineUpgrader::Install(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                                    QString::fromLocal8Bit(argv[4]), step);
        } else {
            const auto outcome = OnlineUpgrader::RecoverInterruptedInstall(QString::fromLocal8Bit(argv[2]), step);
            std::printf("recovery %d\n", int(outcome));
        }
    } catch (const Exception &e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    std::printf("steps %ld\n", steps);
    return 0;
}
