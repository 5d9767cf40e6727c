// The card tool of the demo and of testing by hand: blank Mifare One cards
// in the program's home, laid on or taken off the simulated reader while the
// program runs, and blank memory cards put into or taken out of the simulated
// contact reader's slot.
#include "core/tools/Exceptions.h"
#include "core/tools/ProgramHome.h"
#include "platform/MemoryCardSimulator.h"
#include "platform/MifareCardSimulator.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <cstdio>

using namespace quellix;

namespace {

int usage()
{
    std::fputs("usage: quellix-cardsim new NAME [SERIAL] | present NAME | remove | list | dump NAME\n"
               "       quellix-cardsim newmem NAME [4428] | insert NAME | eject\n"
               "Cards live in CardSim/ of the program's home ($QUELLIX_HOME).\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    MifareCardSimulator field;
    MemoryCardSimulator slot(field.folder());
    QTextStream out(stdout);
    const QString verb = args.at(0);
    try {
        if (verb == QLatin1String("new") && args.size() >= 2) {
            bool ok = true;
            const quint32 serial = args.size() >= 3 ? args.at(2).toUInt(&ok, 0) : quint32(qHash(args.at(1)));
            if (!ok)
                return usage();
            field.CreateBlankCard(args.at(1), serial);
        } else if (verb == QLatin1String("present") && args.size() == 2) {
            if (field.CardImage(args.at(1)).isEmpty()) {
                std::fputs("no such card\n", stderr);
                return 1;
            }
            field.Present(args.at(1));
        } else if (verb == QLatin1String("remove")) {
            field.Remove();
        } else if (verb == QLatin1String("newmem") && args.size() >= 2) {
            const bool sle4428 = args.size() >= 3 && args.at(2) == QLatin1String("4428");
            slot.CreateBlankCard(args.at(1), sle4428 ? MemoryCardSimulator::SLE4428 : MemoryCardSimulator::SLE4442);
        } else if (verb == QLatin1String("insert") && args.size() == 2) {
            if (slot.Memory(args.at(1)).isEmpty()) {
                std::fputs("no such card\n", stderr);
                return 1;
            }
            slot.Insert(args.at(1));
        } else if (verb == QLatin1String("eject")) {
            slot.Remove();
        } else if (verb == QLatin1String("list")) {
            const QString present = field.PresentCard();
            for (const QString &file : QDir(field.folder()).entryList({QStringLiteral("*.s50")}, QDir::Files, QDir::Name)) {
                const QString name = file.chopped(4);
                out << name << (name == present ? QStringLiteral("  (on the reader)") : QString()) << '\n';
            }
            const QString inSlot = slot.CardInSlot();
            for (const QString &file : QDir(field.folder()).entryList({QStringLiteral("*.sle")}, QDir::Files, QDir::Name)) {
                const QString name = file.chopped(4);
                out << name << QStringLiteral("  (memory card") << (name == inSlot ? QStringLiteral(", in the slot)") : QStringLiteral(")")) << '\n';
            }
        } else if (verb == QLatin1String("dump") && args.size() == 2) {
            const QByteArray image = field.CardImage(args.at(1));
            if (image.isEmpty()) {
                std::fputs("no such card\n", stderr);
                return 1;
            }
            for (int block = 0; block < MifareCardSimulator::BlockCount; ++block) {
                QByteArray hex = image.mid(block * 16, 16).toHex(' ').toUpper();
                // The keys of a card are never shown.
                if (block % 4 == 3)
                    hex = "** ** ** ** ** ** " + hex.mid(18, 11) + " ** ** ** ** ** **";
                out << QStringLiteral("%1  ").arg(block, 2) << QString::fromLatin1(hex) << '\n';
            }
        } else {
            return usage();
        }
    } catch (const Exception &e) {
        std::fputs(e.what(), stderr);
        std::fputs("\n", stderr);
        return 1;
    }
    return 0;
}
