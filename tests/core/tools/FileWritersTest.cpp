#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

// Every file the programs write goes through the checked writers (the
// replacing file and its appending form), whose full-disk walks prove the
// old file kept and the cause told. A device the sources open for writing
// is a buffer in memory, a port, or one of the few kept here with the
// reason it is written otherwise; a new one fails here until it is moved
// onto the checked writers (and its walk added) or listed with its reason.
TEST(FileWriters, EveryFileTheProgramsWriteGoesThroughTheCheckedWriters)
{
    const QString root = QStringLiteral(QUELLIX_SOURCE_ROOT);
    // file, device: why it is written by its own code.
    const QSet<QString> kept{
        // The program's log: appended line by line, every write checked;
        // its walk is among the full-disk writers.
        QStringLiteral("core/tools/TLog.cpp file"),
        // A download, checked against its checksum before anything uses
        // it; its walk is the upgrade's.
        QStringLiteral("core/common/OnlineUpgrader.cpp out"),
        // The caller's own device.
        QStringLiteral("core/common/TDMSysWeb.cpp stream"),
        // The chain server's operator log, each line's write and flush checked.
        QStringLiteral("server/ServerLog.cpp file"),
        // The socket a streamed answer goes out on.
        QStringLiteral("server/ServerEnvelope.cpp this"),
    };
    static const QRegularExpression opened(
        QStringLiteral(R"((?:(\w+)\s*(?:\.|->)\s*)?\bopen\(\s*QIODevice::(?:WriteOnly|Append|ReadWrite))"));
    static const QRegularExpression otherWriters(QStringLiteral(R"(\bQSaveFile\b|\bstd::ofstream\b|\bfopen\s*\()"));
    QStringList found;
    for (const QString &folder : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (folder == QLatin1String("tests") || folder == QLatin1String("bench") || folder.startsWith(QLatin1String("build"))
            || folder.startsWith(QLatin1Char('.')))
            continue;
        QDirIterator it(root + QLatin1Char('/') + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString name = path.mid(root.size() + 1);
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
            const QString text = QString::fromUtf8(f.readAll());
            for (auto m = opened.globalMatch(text); m.hasNext();) {
                const auto match = m.next();
                const QString device = match.captured(1).isEmpty() ? QStringLiteral("this") : match.captured(1);
                const bool inMemory = text.contains(QRegularExpression(QStringLiteral(R"(\bQBuffer\s+%1\b)").arg(device)));
                const bool port = device == QLatin1String("m_port");
                if (!inMemory && !port && !kept.contains(name + QLatin1Char(' ') + device))
                    found << name + QLatin1Char(' ') + device;
            }
            if (otherWriters.match(text).hasMatch())
                found << name + QStringLiteral(" ") + otherWriters.match(text).captured(0);
        }
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}
