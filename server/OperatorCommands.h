#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace quellix {

class ServerStore;

// What the server's operator does to a data folder:
//   quellix-server --data <folder> --<command> <value> [--<command> <value> ...]
// Every command is one row of one table, from which the program offers its
// options; a command line runs every command it names as one change of the
// file, so either all are done or, at the first refusal, none is. A command
// never takes a secret from the command line (where the process list and
// the shell's history would keep it): a password is read from the standard
// input, and no command ever prints one.
class OperatorCommands
{
public:
    OperatorCommands() = delete;

    // How a command ended: Done, or refused for a value that is not
    // well formed (BadInput, exit code 2) or that the records refuse
    // (Refused, exit code 1); `said` is the line the operator reads.
    enum class End
    {
        Done = 0,
        Refused = 1,
        BadInput = 2,
    };
    struct Outcome
    {
        End end = End::Done;
        QString said;
    };
    // Reads the secret a command needs (asked with the prompt); nullopt when
    // none can be read.
    using ReadSecret = std::function<std::optional<QString>(const QString &prompt)>;
    struct Command
    {
        const char *option;
        const char *valueName; // nullptr: an option without a value
        const char *description;
        std::function<Outcome(ServerStore &store, const QString &value, const ReadSecret &readSecret)> run;
        // Whether it reads a secret: the secrets are read in the order the
        // command line gives the commands, before any runs.
        bool readsSecret = false;
    };
    // In the order a command line runs them, so that an account is made
    // before its shop number is recorded and a head shop named before the
    // chain's serials and members are given.
    static const std::vector<Command> &table();

    struct Asked
    {
        const Command *command;
        QString value;
    };
    // Reads the secrets of the asked commands in the order asked, then runs
    // each asked command in table order (the values of one command in the
    // order given) inside one transaction of the store's file; the lines
    // said are appended to `said`. Returns the first refusal's end, after
    // which nothing of the command line is kept. A shop's key asked for
    // twice is refused: only the last made would act.
    static End runAll(ServerStore &store, const QList<Asked> &asked, const ReadSecret &readSecret, QStringList &said);

    // A web account's name as every command reads it: as it is written
    // (ServerNames::written); it is found by its one form.
    static QString userName(const QString &given);
    // Whether a name may be given to a new web account: 1 to 32 letters,
    // digits, '_', '-' or '@' (nothing that could be read as a separator of
    // the store's keys or of a command's value).
    static bool validNewUserName(const QString &name);
    // The highest shop number the shop program holds (a 32-bit signed integer).
    static constexpr qint64 MaxShopNumber = 2147483647;
};

} // namespace quellix
