/*
 * Fetches the shop's details behind a busy dialog, then has TDMSys write them. The lambda given to
 * the dialog stores the server's answer in a Fetched, which then stands in for the server when the
 * record is updated, so the write itself never waits for the network. An error text from either
 * step ends in the same message.
 */
#include "ShopDetailsDownload.h"

#include "core/commonui/TBackupWaitDlg.h"
#include "core/gui/MessageService.h"
#include "core/sys/IShopDetailsSource.h"
#include "core/sys/TDMSys.h"
#include "core/tools/Exceptions.h"

#include <optional>

namespace quellix {

namespace {

// What the server answered, handed to the system module's writer.
struct Fetched : IShopDetailsSource
{
    std::optional<ShopDetails> details;
    // The shop number is ignored because the stored answer was already asked for the right shop.
    std::optional<ShopDetails> GetShopDetails(int) override { return details; }
};

} // namespace

QString ShopDetailsDownload::WaitText()
{
    return QStringLiteral("正在下载店铺信息,请稍候...");
}

QString ShopDetailsDownload::FailedText(const QString &cause)
{
    return QStringLiteral("店铺信息没有下载成功，本店的店铺信息没有改动：%1").arg(cause);
}

bool ShopDetailsDownload::Run(TDMSys &sys, IShopDetailsSource &server, QWidget *parent)
{
    const int shopId = sys.ShopID();
    // Without a positive shop number there is nothing to ask for; that counts as success and shows
    // no message.
    if (shopId <= 0)
        return true;
    Fetched fetched;
    QString failure;
    {
        TBackupWaitDlg wait(parent);
        wait.ShowBusy();
        failure = wait.Run(
            WaitText(),
            [&server, &fetched, shopId](const std::function<void(int)> &) {
                try {
                    fetched.details = server.GetShopDetails(shopId);
                } catch (const Exception &) {
                    // Passed on unchanged, so its own message becomes the cause the user reads.
                    throw;
                } catch (const std::exception &) {
                    // A library's own text is not the user's.
                    throw Exception(QStringLiteral("服务端没有应答，请稍后再试。"));
                }
            },
            0);
    }
    if (failure.isEmpty()) {
        try {
            sys.UpdateShopFromServer(fetched);
            return true;
        } catch (const Exception &e) {
            failure = e.message();
        }
    }
    MessageService::information(FailedText(failure), QStringLiteral("提示"), parent);
    return false;
}

} // namespace quellix
