// The camera and sound dialogs' module, loaded by this test program as the
// shop program loads it: at first use, from beside the program.
#include "core/gui/MediaModule.h"
#include "core/gui/MessageService.h"
#include "tests/testmain/FormDriving.h"

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace quellix;

namespace {

bool moduleLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libquellix_media");
}

} // namespace

TEST(MediaModule, LoadedAtFirstUseItsMessagesGoThroughTheProgramsService)
{
    MediaModule::FreeQRCodeReader(); // nothing to close before the first use
    EXPECT_FALSE(moduleLoaded());

    // The module's own copy of the message service gives way to this
    // program's: the scripted answer sees the dialog's message.
    MessageService::Script script;
    int index = 3;
    EXPECT_TRUE(MediaModule::CaptureImage(index).isNull());
    EXPECT_EQ(3, index);
    EXPECT_EQ(QStringList{QStringLiteral("没有发现可以使用的视频捕捉设备 !")}, script.texts());
    EXPECT_TRUE(moduleLoaded());

    test::onNextModal<QDialog>([](QDialog *reader) {
        auto *edit = reader->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        edit->setText(QStringLiteral("A1"));
        emit edit->returnPressed();
    });
    EXPECT_EQ(MediaModule::ScanQRCode(QStringLiteral("扫描二维码")), QStringLiteral("A1"));
    MediaModule::FreeQRCodeReader();
}
