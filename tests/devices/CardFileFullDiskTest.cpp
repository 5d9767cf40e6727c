#include "WriterWalk.h"

#include "platform/MemoryCardSimulator.h"
#include "platform/MifareCardSimulator.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quellix;

// A simulated card's file is the card's memory: a full disk or a disk error
// at any write, sync, close or rename of a card write keeps the card as it
// was (never an empty card) and says why in the program's words.
TEST(CardFileFullDisk, ACardWriteTheDiskRefusesKeepsTheCardAsItWas)
{
    QUELLIX_UNDER_FAILWRITE();
    QTemporaryDir dir;
    const QString rf = dir.filePath(QStringLiteral("rf"));
    const QString ic = dir.filePath(QStringLiteral("ic"));
    MifareCardSimulator field(rf);
    MemoryCardSimulator slot(ic);

    failwrite::WalkEveryPosition({QStringLiteral("RF card"),
                                  [&] { field.CreateBlankCard(QStringLiteral("c1"), 0x01020304); },
                                  [&] {
                                      QByteArray image = field.CardImage(QStringLiteral("c1"));
                                      image.replace(16, 4, "5000");
                                      field.SetCardImage(QStringLiteral("c1"), image);
                                      return true;
                                  },
                                  rf, rf + QStringLiteral("/*")},
                                 dir.path());
    failwrite::WalkEveryPosition({QStringLiteral("contact memory card"),
                                  [&] {
                                      slot.CreateBlankCard(QStringLiteral("m1"));
                                      slot.Insert(QStringLiteral("m1"));
                                      ASSERT_TRUE(slot.PresentCode(QByteArray(3, '\xFF')));
                                  },
                                  [&] { return slot.Write(64, "balance 500"); },
                                  ic, ic + QStringLiteral("/*")},
                                 dir.path());
}
