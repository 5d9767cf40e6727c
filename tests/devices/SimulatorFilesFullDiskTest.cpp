#include "WriterWalk.h"

#include "platform/SimulatedFingerprintEngine.h"
#include "platform/SimulatedReceiptPrinterPort.h"
#include "platform/VisualCardSimulator.h"

#include <QFont>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quellix;

namespace {

void putFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

} // namespace

// The files the simulated devices write (the receipt printer's port, the
// fingers and the press request of the fingerprint reader): a full disk or a
// disk error at any write, sync, close or rename keeps each as it was (never
// a cut receipt, an empty finger or half a name) and says why.
TEST(SimulatorFilesFullDisk, EveryDeviceFileTheDiskRefusesIsKeptAsItWas)
{
    QUELLIX_UNDER_FAILWRITE();
    QTemporaryDir dir;
    const QString port = dir.filePath(QStringLiteral("printer"));
    const QString portFile = port + QStringLiteral("/receipt-printer.bin");
    SimulatedReceiptPrinterPort printer(portFile);
    failwrite::WalkEveryPosition({QStringLiteral("receipt printer port"),
                                  [&] { putFile(portFile, "\x1b@the receipt before\n"); },
                                  [&] {
                                      printer.WriteRaw("\x1b@the next receipt\n\x1dV\x01");
                                      return true;
                                  },
                                  port, port + QStringLiteral("/*")},
                                 dir.path());

    const QString fingers = dir.filePath(QStringLiteral("FingerSim"));
    QDir().mkpath(fingers);
    SimulatedFingerprintEngine reader(fingers);
    failwrite::WalkEveryPosition({QStringLiteral("a new finger"),
                                  [&] { QFile::remove(fingers + QStringLiteral("/ann.finger")); },
                                  [&] {
                                      reader.CreateFinger(QStringLiteral("ann"));
                                      return QFileInfo(fingers + QStringLiteral("/ann.finger")).size() > 0;
                                  },
                                  fingers, fingers + QStringLiteral("/*")},
                                 dir.path());
    failwrite::WalkEveryPosition({QStringLiteral("a press request"),
                                  [&] { putFile(fingers + QStringLiteral("/press"), "boss"); },
                                  [&] {
                                      SimulatedFingerprintEngine::RequestPress(fingers, QStringLiteral("ann"));
                                      return true;
                                  },
                                  fingers, fingers + QStringLiteral("/*")},
                                 dir.path());
}

// The visual-card printer's face: a print the disk refuses fails as the
// printer's own failure does, and the picture of the card stays as it was.
TEST(SimulatorFilesFullDisk, AVisualCardPrintTheDiskRefusesFailsAndKeepsTheFace)
{
    QUELLIX_UNDER_FAILWRITE();
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("visual"));
    VisualCardSimulator card(folder);
    card.InsertCard();
    ASSERT_TRUE(card.FeedIn());
    ASSERT_TRUE(card.DrawText(10, 10, QStringLiteral("王芳 金卡"), QFont()));
    const auto before = failwrite::FolderBytes(folder);
    ASSERT_EQ(before.size(), 2); // the printer's state and the face
    long positions = 0;
    const QString trace = dir.filePath(QStringLiteral("face-trace.txt"));
    {
        failwrite::Scope count(folder + QStringLiteral("/*"));
        count.trace(trace).arm();
        ASSERT_TRUE(card.DrawText(10, 200, QStringLiteral("余额 500"), QFont()));
        positions = count.count();
    }
    ASSERT_GE(positions, 3);
    const auto printed = failwrite::FolderBytes(folder);
    ASSERT_NE(printed, before);
    const QStringList calls = failwrite::ReadTrace(trace);
    for (long n = 1; n <= positions; ++n) {
        // The folder's sync comes after the face is in place.
        if (QFileInfo(calls.value(n - 1).section(QLatin1Char(' '), 2, 2)).isDir())
            continue;
        SCOPED_TRACE(n);
        failwrite::Scope full(folder + QStringLiteral("/*"));
        full.nth(n).arm();
        EXPECT_FALSE(card.DrawText(10, 300, QStringLiteral("第%1次").arg(n), QFont()));
        EXPECT_TRUE(full.failed());
        EXPECT_EQ(failwrite::FolderBytes(folder).keys(), printed.keys());
        EXPECT_EQ(failwrite::FolderBytes(folder), printed);
    }
}
