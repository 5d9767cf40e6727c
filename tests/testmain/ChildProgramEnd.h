#pragma once

// How a program a test started ended, judged from what it said and its exit.
// Under the sanitizer pass a child's AddressSanitizer, leak or UBSan report
// is the child's own output: the test that started it reads it all and
// fails on it, or a fault of the server would pass every test unseen.
#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace quellix::test {

// The lines of a sanitizer report in a program's output ('' when none).
inline QString sanitizerReport(const QByteArray &said)
{
    static const QRegularExpression report(
        QStringLiteral("(ERROR|WARNING): \\w*Sanitizer|SUMMARY: \\w*Sanitizer|: runtime error: "));
    QStringList lines;
    for (const QString &line : QString::fromLocal8Bit(said).split(QLatin1Char('\n')))
        if (report.match(line).hasMatch())
            lines << line.trimmed();
    return lines.join(QLatin1Char('\n'));
}

// Why an ended child's end is a fault ('' when it ended well): a sanitizer
// report, an end by a signal or a non-zero exit code.
inline QString badEnd(const QByteArray &said, QProcess::ExitStatus status, int exitCode)
{
    if (const QString report = sanitizerReport(said); !report.isEmpty())
        return QStringLiteral("it reported:\n") + report;
    if (status == QProcess::CrashExit)
        return QStringLiteral("it crashed");
    if (exitCode != 0)
        return QStringLiteral("it ended with exit code %1").arg(exitCode);
    return QString();
}

} // namespace quellix::test
