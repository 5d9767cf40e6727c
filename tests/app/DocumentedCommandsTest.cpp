// The README and the documents of docs/ give shell lines to type: the set-up
// scripts, the programs of bin/ and the chain server's operator commands.
// Each such line names a script or program that is there and options it
// knows, so a reader who copies one gets no "unknown option".
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

// Their own namespace: the unity build puts other tests' helpers beside them.
namespace quellix::test::documented_commands {

namespace {

// One shell command as a document gives it, and where.
struct DocumentedCommand
{
    QString where;   // "docs/chain-server.md:15"
    QString program; // "./scripts/fuzz", "build/bin/quellix", "quellix-server"
    QStringList args;
};

const QRegularExpression &programWord()
{
    static const QRegularExpression re(
        QStringLiteral("^(?:(?:\\./)?scripts/[\\w-]+|build/bin/[\\w-]+|quellix(?:-[a-z]+)*)$"));
    return re;
}

// The words of one command: quotes kept together and taken off.
QStringList shellWords(const QString &text)
{
    QStringList words;
    QString word;
    bool inWord = false;
    QChar quote;
    for (const QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                word += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            inWord = true;
        } else if (c.isSpace()) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words << word;
    return words;
}

// The commands of one piece of shell: a line of a code block or the text of
// an inline code span. "S=..." defines what "$S" stands for in the lines
// after it; leading variable settings and a comment are no part of a
// command, and each side of a pipe is a command of its own.
QList<DocumentedCommand> commandsOf(const QString &shell, const QString &where, QString &s)
{
    QList<DocumentedCommand> out;
    QString text = shell;
    static const QRegularExpression comment(QStringLiteral("(^|\\s)#.*$"));
    text.remove(comment);
    for (const QString &part : text.split(QStringLiteral(" | "))) {
        QStringList words = shellWords(part);
        static const QRegularExpression setting(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)=(.*)$"));
        while (!words.isEmpty()) {
            const QRegularExpressionMatch m = setting.match(words.first());
            if (!m.hasMatch())
                break;
            if (m.captured(1) == QLatin1String("S") && words.size() == 1) {
                // The operator's shorthand is itself a command to check.
                s = m.captured(2);
                out += commandsOf(s, where, s);
            }
            words.removeFirst();
        }
        if (!words.isEmpty() && words.first() == QLatin1String("$S") && !s.isEmpty())
            words = shellWords(s) + words.mid(1);
        if (words.isEmpty() || !programWord().match(words.first()).hasMatch())
            continue;
        out << DocumentedCommand{where, words.first(), words.mid(1)};
    }
    return out;
}

// Every command the documents give: the lines of their code blocks (four
// spaces in, or more inside a list) and their inline code spans.
QList<DocumentedCommand> documentedCommands(const QString &name, const QString &markdown, QString &s)
{
    QList<DocumentedCommand> out;
    static const QRegularExpression codeLine(QStringLiteral("^ {4,}(\\S.*)$"));
    static const QRegularExpression span(QStringLiteral("`([^`\\n]+)`"));
    const QStringList lines = markdown.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString where = QStringLiteral("%1:%2").arg(name).arg(i + 1);
        const QRegularExpressionMatch code = codeLine.match(lines[i]);
        if (code.hasMatch()) {
            out += commandsOf(code.captured(1), where, s);
            continue;
        }
        for (auto it = span.globalMatch(lines[i]); it.hasNext();)
            out += commandsOf(it.next().captured(1), where, s);
    }
    return out;
}

QString sourceRoot() { return QStringLiteral(QUELLIX_SOURCE_ROOT); }

// The programs of bin/ are where the build put the ones the test knows by name.
QString binFolder() { return QFileInfo(QStringLiteral(QUELLIX_SERVER_PROGRAM)).path(); }

// What a script or program says it knows: a script's own text (its usage
// comment and the options it reads), a program's answer to --help.
class Usage
{
public:
    // Empty, with the reason in `why`, when there is no such script or program.
    QString of(const QString &program, QString &why)
    {
        if (const auto it = m_known.constFind(program); it != m_known.constEnd()) {
            why = m_why.value(program);
            return *it;
        }
        QString text;
        if (program.contains(QLatin1String("scripts/"))) {
            QFile file(sourceRoot() + QLatin1Char('/') + QString(program).remove(QRegularExpression(QStringLiteral("^\\./"))));
            if (!QFileInfo(file.fileName()).isExecutable())
                why = QStringLiteral("no such script");
            else if (file.open(QIODevice::ReadOnly))
                text = QString::fromUtf8(file.readAll());
        } else {
            const QString path = binFolder() + QLatin1Char('/') + QFileInfo(program).fileName();
            if (!QFileInfo(path).isExecutable()) {
                why = QStringLiteral("no such program in bin/");
            } else {
                QProcess p;
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
                // A benchmark builds its world before it reads its options:
                // the tiny one, as the test run's pass over them does.
                env.insert(QStringLiteral("QUELLIX_BENCH_TINY"), QStringLiteral("1"));
                p.setProcessEnvironment(env);
                p.start(path, {QStringLiteral("--help")});
                if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
                    why = QStringLiteral("--help did not answer");
                else
                    text = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
            }
        }
        m_known.insert(program, text);
        m_why.insert(program, why);
        return text;
    }

private:
    QMap<QString, QString> m_known;
    QMap<QString, QString> m_why;
};

bool mentions(const QString &usage, const QString &word)
{
    const QRegularExpression re(QStringLiteral("(^|[^\\w-])%1($|[^\\w-])").arg(QRegularExpression::escape(word)));
    return re.match(usage).hasMatch();
}

// What is wrong with one command, empty when nothing: the script or program
// is there, every option is one its usage names, and a first word that
// names a command of a program taking commands is one of them.
QString fault(const DocumentedCommand &command, Usage &usage)
{
    QString why;
    const QString known = usage.of(command.program, why);
    if (!why.isEmpty())
        return why;
    for (qsizetype i = 0; i < command.args.size(); ++i) {
        const QString &arg = command.args[i];
        if (arg.startsWith(QLatin1Char('-'))) {
            const QString option = arg.section(QLatin1Char('='), 0, 0);
            if (!mentions(known, option))
                return QStringLiteral("%1 is no option it knows").arg(option);
        } else if (i == 0 && !command.program.contains(QLatin1String("scripts/"))
                   && QRegularExpression(QStringLiteral("^[a-z]+$")).match(arg).hasMatch() && !mentions(known, arg)) {
            return QStringLiteral("%1 is no command it knows").arg(arg);
        }
    }
    return {};
}

QString describe(const DocumentedCommand &command)
{
    return command.where + QStringLiteral(": ") + command.program + QLatin1Char(' ') + command.args.join(QLatin1Char(' '));
}

QStringList documents()
{
    QStringList names{QStringLiteral("README.md")};
    for (const QString &name : QDir(sourceRoot() + QStringLiteral("/docs")).entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name))
        names << QStringLiteral("docs/") + name;
    return names;
}

} // namespace

// Every command the README and docs/ give is one the scripts and the
// programs' --help know.
TEST(DocumentedCommands, EveryCommandTheReadmeAndTheDocumentsGiveIsOneTheScriptsAndProgramsKnow)
{
    QList<DocumentedCommand> commands;
    QString s;
    for (const QString &name : documents()) {
        QFile file(sourceRoot() + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        commands += documentedCommands(name, QString::fromUtf8(file.readAll()), s);
    }
    // The set-up scripts, the operator's commands and the signing tool are
    // all there, so the reading of the documents did not go astray.
    QStringList programs;
    for (const DocumentedCommand &command : commands)
        programs << QFileInfo(command.program).fileName();
    for (const char *expected : {"run", "test", "fuzz", "quellix", "quellix-server", "quellix-sign-upgrade", "quellix-cardsim"})
        EXPECT_TRUE(programs.contains(QLatin1String(expected))) << expected;
    EXPECT_GE(commands.size(), 30);

    // A tree built without its benchmarks (the sanitizer pass) has no
    // bench_ program: there a benchmark is known by its source.
    const bool benchesBuilt =
        !QDir(binFolder()).entryList({QStringLiteral("bench_*")}, QDir::Files | QDir::Executable).isEmpty();
    Usage usage;
    for (const DocumentedCommand &command : commands) {
        const QString name = QFileInfo(command.program).fileName();
        if (!benchesBuilt && name.startsWith(QLatin1String("bench_"))) {
            EXPECT_TRUE(QFileInfo::exists(sourceRoot() + QStringLiteral("/bench/") + name.mid(6) + QStringLiteral(".cpp")))
                << describe(command).toStdString() << ": no such benchmark";
            continue;
        }
        const QString why = fault(command, usage);
        EXPECT_TRUE(why.isEmpty()) << describe(command).toStdString() << ": " << why.toStdString();
    }
}

// The check itself: lines a document might give wrongly are each caught,
// and the forms the documents use are read as the shell reads them.
TEST(DocumentedCommands, AMistypedOptionCommandOrProgramIsCaught)
{
    struct Case
    {
        const char *markdown;
        const char *fault; // empty when the line is right
    };
    const Case cases[] = {
        {"    ./scripts/run     # builds and starts", ""},
        {"    ./scripts/fuzz -t 30", ""},
        {"    ./scripts/fuzz --seconds 30", "--seconds is no option it knows"},
        {"    ./scripts/deploy", "no such script"},
        {"    S=\"quellix-server --data /srv/q\"\n    $S --make-sms-key", ""},
        {"    S=\"quellix-server --data /srv/q\"\n    $S --make-sms-keys", "--make-sms-keys is no option it knows"},
        {"    S=\"quellix-server --datadir /srv/q\"", "--datadir is no option it knows"},
        {"    printf '%s\\n' \"$PW\" | quellix-server --data /srv/q --add-account a", ""},
        {"    printf '%s\\n' \"$PW\" | quellix-server --data /srv/q --add-acount a", "--add-acount is no option it knows"},
        {"    QUELLIX_HOME=$HOME/x build/bin/quellix", ""},
        {"    QUELLIX_HOME=$HOME/x build/bin/quelix", "no such program in bin/"},
        {"    quellix-sign-upgrade keygen signing.key", ""},
        {"    quellix-sign-upgrade makekey signing.key", "makekey is no command it knows"},
        {"the tool (`quellix-cardsim newmem NAME [4442|4428]`) makes one", ""},
        {"the tool (`quellix-cardsim newcard NAME`) makes one", "newcard is no command it knows"},
        {"the log `quellix-server.log` and `build/bin/` hold no command", ""},
    };
    Usage usage;
    for (const Case &c : cases) {
        QString s;
        const QList<DocumentedCommand> found = documentedCommands(QStringLiteral("case"), QString::fromUtf8(c.markdown), s);
        QStringList faults;
        for (const DocumentedCommand &command : found)
            if (const QString why = fault(command, usage); !why.isEmpty())
                faults << why;
        EXPECT_EQ(faults.join(QLatin1Char(';')), QString::fromUtf8(c.fault)) << c.markdown;
        if (!QString::fromUtf8(c.markdown).contains(QLatin1String("hold no command")))
            EXPECT_FALSE(found.isEmpty()) << c.markdown;
        else
            EXPECT_TRUE(found.isEmpty()) << c.markdown;
    }
}

} // namespace quellix::test::documented_commands
