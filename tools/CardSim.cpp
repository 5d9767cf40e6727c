// The card tool of the demo and of testing by hand: blank Mifare One cards
// in the program's home, laid on or taken off the simulated reader while the
// program runs, and blank memory cards put into or taken out of the simulated
// contact reader's slot, and cards put into or taken out of the simulated
// visual-card printer, whose cable may be pulled out and put back.
#include "core/tools/Exceptions.h"
#include "core/tools/ProgramHome.h"
#include "platform/MemoryCardSimulator.h"
#include "platform/MifareCardSimulator.h"
#include "platform/VisualCardSimulator.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <cstdio>

using namespace quellix;

namespace {

const char kUsage[] = "usage: quellix-cardsim new NAME [SERIAL] | present NAME | remove | list | dump NAME\n"
                      "       quellix-cardsim newmem NAME [4442|4428] | insert NAME | eject\n"
                      "       quellix-cardsim printer-insert [TRACK1 [TRACK2 [TRACK3]]] | printer-remove\n"
                      "       quellix-cardsim printer-unplug | printer-plug | printer\n"
                      "Cards live in CardSim/ of the program's home ($QUELLIX_HOME).\n";

// Gives main its exit status for a wrong command line, 2. Refusals and errors met while a command
// runs end with 1 instead, so a script can tell the two apart.
int usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

// A card of that name is replaced only when the user says so; without an
// answer (no terminal, end of input) it is kept.
bool mayOverwrite(const QString &name)
{
    // The question goes to stderr, so redirected standard output never holds it.
    std::fprintf(stderr, "Card %s exists already: make it blank again? [y/N] ", qPrintable(name));
    std::fflush(stderr);
    // Only the first character of the answer counts: "yes" and "Y" agree, while an empty line or a
    // leading blank keeps the card. The 16 bytes bound what fgets reads, 15 characters and the
    // closing zero.
    char line[16] = {};
    if (!std::fgets(line, sizeof line, stdin))
        return false;
    return line[0] == 'y' || line[0] == 'Y';
}

} // namespace

// Settles help and unknown verbs first, then builds the simulators and picks a branch by verb and,
// where it matters, by number of words. A known verb with the wrong number of words, such as "new"
// alone, matches no branch and reaches the usage text at the end.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    if (args.at(0) == QLatin1String("--help") || args.at(0) == QLatin1String("-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Nothing is made for a command the tool does not know.
    static const QStringList verbs{QStringLiteral("new"),    QStringLiteral("present"), QStringLiteral("remove"),
                                   QStringLiteral("list"),   QStringLiteral("dump"),    QStringLiteral("newmem"),
                                   QStringLiteral("insert"), QStringLiteral("eject"),
                                   QStringLiteral("printer-insert"), QStringLiteral("printer-remove"),
                                   QStringLiteral("printer-unplug"), QStringLiteral("printer-plug"),
                                   QStringLiteral("printer")};
    // A new verb needs an entry in this list as well as a branch below; without the entry it is
    // turned away here and its branch is never reached.
    if (!verbs.contains(args.at(0)))
        return usage();
    ProgramHome::RestrictToOwner();
    MifareCardSimulator field;
    // The field must be built first: the slot and the printer take its folder, so all three
    // simulators work in the same directory.
    MemoryCardSimulator slot(field.folder());
    VisualCardSimulator printer(field.folder());
    QTextStream out(stdout);
    const QString verb = args.at(0);
    try {
        if (verb == QLatin1String("new") && (args.size() == 2 || args.size() == 3)) {
            bool ok = true;
            // Base 0 lets the prefix choose the base: "0x1F" gives 31, "017" gives 15 and "31"
            // gives 31. Text that is no number, or one above 4294967295, clears ok. Without a
            // SERIAL the hash of the name is used, cut to 32 bits, and ok stays true.
            const quint32 serial = args.size() >= 3 ? args.at(2).toUInt(&ok, 0) : quint32(qHash(args.at(1)));
            if (!ok) {
                std::fprintf(stderr, "not a serial number: %s\n", qPrintable(args.at(2)));
                return 2;
            }
            // An empty image stands for a card that does not exist, so the question is put only
            // for an existing one. Any answer but yes ends with status 1 before the card is
            // touched.
            if (!field.CardImage(args.at(1)).isEmpty() && !mayOverwrite(args.at(1)))
                return 1;
            field.CreateBlankCard(args.at(1), serial);
        } else if (verb == QLatin1String("present") && args.size() == 2) {
            // Looked up before Present, so a mistyped name leaves the reader as it was.
            if (field.CardImage(args.at(1)).isEmpty()) {
                std::fputs("no such card\n", stderr);
                return 1;
            }
            field.Present(args.at(1));
        } else if (verb == QLatin1String("remove")) {
            field.Remove();
        } else if (verb == QLatin1String("newmem") && (args.size() == 2 || args.size() == 3)) {
            // The default applies only when the word is left out; an empty third argument stays
            // empty and is refused below.
            const QString type = args.value(2, QStringLiteral("4442"));
            if (type != QLatin1String("4442") && type != QLatin1String("4428")) {
                std::fprintf(stderr, "unknown card type %s: 4442 or 4428\n", qPrintable(type));
                return 2;
            }
            // Just two types get past the check above, so one flag is enough to choose between
            // them. A third type would need both places changed.
            const bool sle4428 = type == QLatin1String("4428");
            if (!slot.Memory(args.at(1)).isEmpty() && !mayOverwrite(args.at(1)))
                return 1;
            slot.CreateBlankCard(args.at(1), sle4428 ? MemoryCardSimulator::SLE4428 : MemoryCardSimulator::SLE4442);
        } else if (verb == QLatin1String("insert") && args.size() == 2) {
            if (slot.Memory(args.at(1)).isEmpty()) {
                std::fputs("no such card\n", stderr);
                return 1;
            }
            slot.Insert(args.at(1));
        } else if (verb == QLatin1String("eject")) {
            slot.Remove();
        } else if (verb == QLatin1String("printer-insert") && args.size() <= 4) {
            // Passes on whatever follows the verb, from no track at all to three; a fourth track
            // makes five words and ends in the usage text.
            if (!printer.InsertCard(args.mid(1))) {
                std::fputs("the disk refused the printer's state\n", stderr);
                return 1;
            }
        } else if (verb == QLatin1String("printer-remove") || verb == QLatin1String("printer-unplug")
                   || verb == QLatin1String("printer-plug")) {
            // Three verbs share this branch because they report failure alike. SetPlugged gets
            // true for printer-plug and false for printer-unplug.
            const bool done = verb == QLatin1String("printer-remove")
                                  ? printer.RemoveCard()
                                  : printer.SetPlugged(verb == QLatin1String("printer-plug"));
            if (!done) {
                std::fputs("the disk refused the printer's state\n", stderr);
                return 1;
            }
        } else if (verb == QLatin1String("printer") && args.size() == 1) {
            // A card inside is asked for first, so it hides one that waits at the slot.
            out << (printer.Plugged() ? "plugged in" : "unplugged") << ", card "
                << (printer.CardInside() ? "inside" : printer.CardWaiting() ? "at the slot" : "none") << '\n';
            for (int t = 1; t <= 3; ++t)
                out << "track " << t << ": " << printer.Track(t) << '\n';
            out << "face: " << printer.FaceFile() << '\n';
        } else if (verb == QLatin1String("list")) {
            const QString present = field.PresentCard();
            for (const QString &file : QDir(field.folder()).entryList({QStringLiteral("*.s50")}, QDir::Files, QDir::Name)) {
                // Cuts off the suffix, so "anna.s50" is listed as "anna". The memory cards below
                // rely on ".sle" being four characters long too.
                const QString name = file.chopped(4);
                out << name << (name == present ? QStringLiteral("  (on the reader)") : QString()) << '\n';
            }
            // Both kinds of card lie in one folder and are told apart by suffix alone, so a name
            // used for both is listed twice.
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
                // Sixteen bytes become 47 characters, three for each byte but the last. In every
                // fourth block (3, 7, 11 and so on) the middle four bytes stay readable: byte 6
                // starts at character 6 * 3 = 18, and four bytes take 4 * 3 - 1 = 11 characters.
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
        // Errors thrown by the simulators in the branches above end here, as one line on stderr
        // and status 1.
        std::fputs(e.what(), stderr);
        std::fputs("\n", stderr);
        return 1;
    }
    return 0;
}
