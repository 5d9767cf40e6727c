// The finger tool of the demo and of testing by hand: fingers of the
// simulated fingerprint reader kept in the program's home, laid on the
// reader while the program runs, pressed badly, or the reader's cable
// pulled out and put back.
#include "core/tools/Exceptions.h"
#include "core/tools/ProgramHome.h"
#include "platform/SimulatedFingerprintEngine.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

using namespace quellix;

namespace {

const char kUsage[] = "usage: quellix-fingersim new NAME [LIKE] | press NAME | smudge NAME | list\n"
                      "       quellix-fingersim unplug | plug\n"
                      "Fingers live in FingerSim/ of the program's home ($QUELLIX_HOME); LIKE makes a\n"
                      "finger the reader's quick search takes for that one.\n";

int fingerUsage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return fingerUsage();
    if (args.at(0) == QLatin1String("--help") || args.at(0) == QLatin1String("-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Nothing is made for a command the tool does not know.
    static const QStringList verbs{QStringLiteral("new"),    QStringLiteral("press"),  QStringLiteral("smudge"),
                                   QStringLiteral("list"),   QStringLiteral("unplug"), QStringLiteral("plug")};
    if (!verbs.contains(args.at(0)))
        return fingerUsage();
    ProgramHome::RestrictToOwner();
    SimulatedFingerprintEngine sensor;
    const QString verb = args.at(0);
    try {
        if (verb == QLatin1String("new") && (args.size() == 2 || args.size() == 3)) {
            sensor.CreateFinger(args.at(1), args.value(2));
            return 0;
        }
        if ((verb == QLatin1String("press") || verb == QLatin1String("smudge")) && args.size() == 2) {
            sensor.CreateFinger(args.at(1));
            SimulatedFingerprintEngine::RequestPress(sensor.folder(), args.at(1), verb == QLatin1String("smudge"));
            return 0;
        }
        if ((verb == QLatin1String("unplug") || verb == QLatin1String("plug")) && args.size() == 1) {
            SimulatedFingerprintEngine::SetPlugged(sensor.folder(), verb == QLatin1String("plug"));
            return 0;
        }
    } catch (const Exception &e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
    if (verb == QLatin1String("list")) {
        QTextStream out(stdout);
        for (const QString &name : sensor.Fingers())
            out << name << '\n';
    } else {
        return fingerUsage();
    }
    return 0;
}
