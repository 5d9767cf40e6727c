// A magnetic-stripe reader types whatever the stripe holds: any run of
// characters is taken as a swipe or given back, never a crash.
// fuzz-links: quellix_devices quellix_core_tools

#include "devices/Tdm_MagCardKeyboard.h"
#include "devices/ICardPwdPrompt.h"

#include "FuzzQtApp.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

using namespace quellix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    // A swipe is only read: no password is asked.
    struct NoPrompt : ICardPwdPrompt
    {
        bool Ask(int) override { return true; }
        void CloseByDevice() override {}
    } prompt;
    Tdm_MagCardKeyboard reader(prompt);
    for (const QChar c : text)
        reader.TakeChar(c);
    reader.SwipedNumber();
    return 0;
}
