// The library's two entry points. Everything a call creates (application,
// connection, loading thread, data module, dialog) is freed, and the host's
// locale and environment put back, before it returns; the only thing handed
// out is the malloc'd result, which the caller frees.
#include "fyndel.h"

#include "ApplicationScope.h"
#include "core/tools/GbkCodec.h"
#include "TDMSys.h"
#include "TestScriptPlayer.h"
#include "TfrmFyndel.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdlib>
#include <cstring>

namespace {

using namespace quellix;
using namespace quellix::fyndel;

QString fromGbk(const char *text)
{
    return text ? GbkCodec::decode(QByteArray(text)) : QString();
}

bool isBlank(const char *text)
{
    if (!text)
        return true;
    for (const char *p = text; *p; ++p)
        if (static_cast<unsigned char>(*p) > ' ')
            return false;
    return true;
}

char *mallocText(const QByteArray &bytes)
{
    auto *block = static_cast<char *>(std::malloc(size_t(bytes.size()) + 1));
    if (!block)
        return nullptr;
    std::memcpy(block, bytes.constData(), size_t(bytes.size()));
    block[bytes.size()] = '\0';
    return block;
}

char *runLookUp(const char *caption, const char *connectionString, const char *sql, const char *returnField)
{
    // Widgets live on the thread of the host's application; a call from any
    // other thread could only crash the host.
    if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread()) {
        qWarning("fyndel: ShowQF called outside the host's GUI thread");
        return nullptr;
    }
    ApplicationScope application;
    if (!application.canShowWidgets()) {
        qWarning("fyndel: the host runs Qt without widgets; the look-up cannot be shown");
        return nullptr;
    }
    std::optional<QString> result;
    {
        TDMSys dm(fromGbk(caption), fromGbk(connectionString), fromGbk(sql), fromGbk(returnField));
        {
            TfrmFyndel form(dm);
            std::unique_ptr<TestScriptPlayer> player = TestScriptPlayer::fromEnvironment(&form);
            if (player)
                player->start();
            form.exec();
        }
        result = dm.result();
        dm.Close();
    }
    if (!result)
        return nullptr;
    return mallocText(GbkCodec::encode(*result));
}

} // namespace

extern "C" FYNDEL_API char *ShowQF(const char *caption, const char *connectionString, const char *sql,
                                   const char *returnField)
{
    // Nothing to look up: answer at once, without a window.
    if (isBlank(connectionString) || isBlank(sql))
        return mallocText(QByteArray());
    try {
        return runLookUp(caption, connectionString, sql, returnField);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "fyndel: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "fyndel: unexpected failure\n");
    }
    return nullptr;
}

extern "C" FYNDEL_API const char *TestDllFunc(void)
{
    return "OK";
}
