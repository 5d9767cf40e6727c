/*
 * Builds a modal dialog with four button-driven exchanges of item prices between this client and
 * the server, plus a check box whose state goes back to the caller. Each button runs its method
 * through one common wrapper: the method asks for confirmation, does its work through the price
 * sync store or a remote call, and throws an Exception with a readable text if the outcome is bad.
 * The upload hands a job to the background worker, while a download waits for an XML reply and
 * then lets the store apply it.
 */
#include "items/ui/Tfm_PriceCategorySyncServer.h"

#include "core/common/IBackgroundWork.h"
#include "core/common/ICommonRemoteCall.h"
#include "core/common/IWaitingCall.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "items/ItemStores.h"
#include "items/ItemPriceStore.h"
#include "items/PriceSyncStore.h"
#include "items/ui/ItemsForms.h"
#include "items/ui/ItemsFormCommands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace quellix {

void Tfm_PriceCategorySyncServer::ShowSync(const ItemsServices &services, bool &autoUpload, QWidget *parent)
{
    // The dialog keeps only a reference to services, so the caller's object has to stay alive
    // until exec returns.
    Tfm_PriceCategorySyncServer dialog(services, parent);
    dialog.CheckBox_AutoUpload->setChecked(autoUpload);
    dialog.exec();
    // Read back however the dialog was closed, since the result of exec is ignored: a box ticked
    // before pressing Escape still sets the flag to true.
    autoUpload = dialog.CheckBox_AutoUpload->isChecked();
}

Tfm_PriceCategorySyncServer::Tfm_PriceCategorySyncServer(const ItemsServices &services, QWidget *parent)
    : QDialog(parent), m_services(services)
{
    // dao and uploads are dereferenced here, so both must be set before the dialog is built.
    m_store = services.stores->PriceSync(*services.dao, *services.uploads, services.server);
    setWindowTitle(QStringLiteral("价格体系与服务端同步"));

    const auto names = services.stores->Prices(*services.uploads, services.runContext);
    auto categoryBox = [this, &names] {
        auto *box = new QComboBox(this);
        // DownloadPrices sends the item data, not the row text: 0 asks for all categories and 1 to
        // 10 for a single one, so choosing the row of category 3 yields 3.
        box->addItem(QStringLiteral("全部种类"), 0);
        for (int c = 1; c <= 10; ++c)
            box->addItem(names->CategoryName(c), c);
        box->setCurrentIndex(0);
        return box;
    };
    ComboBox_OwnCate = categoryBox();
    ComboBox_HeadCate = categoryBox();
    Button_Upload = new QPushButton(QStringLiteral("上传全部客户端数据到服务端"), this);
    Button_DownloadOwn = new QPushButton(QStringLiteral("从服务端下载价格数据到客户端"), this);
    Button_DownloadHead = new QPushButton(QStringLiteral("从服务端下载总店价格到客户端"), this);
    Button_Delete = new QPushButton(QStringLiteral("从服务端清除本店价格数据"), this);
    CheckBox_AutoUpload = new QCheckBox(QStringLiteral("价格修改之后价格数据自动上传到服务端"), this);

    auto *layout = new QVBoxLayout(this);
    // A null cate leaves out the drop-down and its label, as for the upload and the delete, which
    // have no category choice.
    auto group = [this, layout](const QString &title, const QString &explanation, QComboBox *cate, QPushButton *button) {
        auto *box = new QGroupBox(title, this);
        auto *inner = new QVBoxLayout(box);
        auto *label = new QLabel(explanation, box);
        label->setWordWrap(true);
        inner->addWidget(label);
        auto *row = new QHBoxLayout;
        if (cate) {
            row->addWidget(new QLabel(QStringLiteral("被下载的价格种类"), box));
            row->addWidget(cate);
        }
        row->addStretch(1);
        row->addWidget(button);
        // The row has no parent until this call. Adding it to the box's layout also moves the
        // button and drop-down, created as children of the dialog, into the group box.
        inner->addLayout(row);
        layout->addWidget(box);
    };
    group(QStringLiteral("1) 将客户端价格数据上传到服务端 "),
          QStringLiteral("将本地全部价格数据压入上传队列，由上传队列异步上传到服务端。"), nullptr, Button_Upload);
    group(QStringLiteral("2) 从服务下载本店的价格数据到客户端 "),
          QStringLiteral("下载本店上传到服务端的价格数据，只增加和更新本地价格，不删除本地价格。"), ComboBox_OwnCate,
          Button_DownloadOwn);
    group(QStringLiteral("3) 从服务端下载总店的价格数据到客户端 "),
          QStringLiteral("下载总店的价格数据作为本店价格，下载的价格会上传到服务端作为本店价格。"), ComboBox_HeadCate,
          Button_DownloadHead);
    group(QStringLiteral("4) 从服务端清除本店的价格数据 "),
          QStringLiteral("删除本店上传到服务端的全部价格数据，本地价格不受影响。"), nullptr, Button_Delete);
    layout->addWidget(CheckBox_AutoUpload);

    // Each connection takes a copy, because this local lambda is gone once the constructor
    // returns. The methods below report failure by throwing, and an exception must not escape from
    // a slot into Qt's event loop.
    auto guarded = [this](const std::function<void()> &work) { ItemsFormCommands::RunShowingFailure(this, work); };
    connect(Button_Upload, &QPushButton::clicked, this, [this, guarded] { guarded([this] { QueueAllPrices(); }); });
    connect(Button_DownloadOwn, &QPushButton::clicked, this, [this, guarded] { guarded([this] { DownloadPrices(false); }); });
    connect(Button_DownloadHead, &QPushButton::clicked, this, [this, guarded] { guarded([this] { DownloadPrices(true); }); });
    connect(Button_Delete, &QPushButton::clicked, this, [this, guarded] { guarded([this] { DeleteServerPrices(); }); });
}

Tfm_PriceCategorySyncServer::~Tfm_PriceCategorySyncServer() = default;

void Tfm_PriceCategorySyncServer::QueueAllPrices()
{
    if (!ItemsFormCommands::Confirmed(QStringLiteral("确定上传客户端全部价格数据到服务端吗 ?"), this))
        return;
    // The worker reads the prices through a connection of its own and
    // queues them; the dialog only waits.
    IBackgroundWork *background = m_services.background;
    QString errorText;
    // The job's callback reports (done, count), whereas WaitProgress takes the count first: 30 of
    // 200 prices becomes WaitProgress(0, 200, 30). The callback captures just the background
    // pointer and touches no widget.
    const int outcome = background->RunWaiting(QStringLiteral("正在将需上传的数据压入上传队列"), 2, 0,
                                               m_store->QueueAllPricesJob([background](int done, int count) {
                                                   background->WaitProgress(0, count, done);
                                               }),
                                               errorText);
    // Only outcome 1 goes on to the success message. 2 carries the reason in errorText, and 3 is a
    // stop by the user, after which some prices may already be queued.
    switch (outcome) {
    case 1:
        break;
    case 2:
        throw Exception(QStringLiteral("操作失败：") + errorText);
    case 3:
        throw Exception(QStringLiteral("操作被人工终止，可能有部分操作已经成功"));
    default:
        throw Exception(QStringLiteral("未知错误"));
    }
    // Reaching this point means the prices are in the queue, not that the server has them; the
    // sending happens later.
    MessageService::information(QStringLiteral("操作完成，已将需上传的数据压入上传队列，数据将异步上传到服务端"),
                                MessageService::hintCaption(), this);
}

void Tfm_PriceCategorySyncServer::DownloadPrices(bool fromHeadShop)
{
    if (!ItemsFormCommands::Confirmed(fromHeadShop ? QStringLiteral("确定从服务端下载总店价格数据吗 ?")
                                : QStringLiteral("确定从服务端下载本店价格数据吗 ?"),
                   this))
        return;
    // Each download section has its own drop-down, so the flag must pick the matching one; the
    // choice in the other section has no effect.
    const int cate = (fromHeadShop ? ComboBox_HeadCate : ComboBox_OwnCate)->currentData().toInt();
    QDomDocument reply;
    QString errorText;
    const int outcome = m_services.waitingCall->CallWaiting(QStringLiteral("shop_downloaditempricedata"),
                                                            PriceSyncStore::DownloadParams(fromHeadShop, cate),
                                                            QStringLiteral("正在从服务端下载项目价格数据"), reply, errorText);
    // Same outcome codes as in QueueAllPrices. Any value but 1 throws here, before the reply is
    // used, so local prices are not changed from an incomplete answer.
    switch (outcome) {
    case 1:
        break;
    case 2:
        throw Exception(QStringLiteral("下载数据出错：") + errorText);
    case 3:
        throw Exception(QStringLiteral("操作被人工中断，可能有部分操作已成功"));
    default:
        throw Exception(QStringLiteral("未知错误"));
    }
    PriceSyncStore::DownloadSummary summary;
    // A failure while applying the reply gets the same prefix as a failed transfer, so the user
    // sees one kind of message for both. Exceptions of other types pass through unchanged.
    try {
        summary = m_store->ApplyDownloadedPrices(reply, fromHeadShop);
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("下载数据出错：") + e.message());
    }
    MessageService::information(QStringLiteral("从服务端下载项目价格数据完成：") + summary.Text(), MessageService::hintCaption(), this);
}

void Tfm_PriceCategorySyncServer::DeleteServerPrices()
{
    if (!ItemsFormCommands::Confirmed(QStringLiteral("确定从服务端删除本店上传的全部项目价格吗 ?"), this))
        return;
    // If this call throws, the completion message below is skipped and the button's wrapper deals
    // with the error. Local prices are not touched here.
    m_services.remote->CommonRemoteCall(QStringLiteral("shop_deleteallitempricedata"), PriceSyncStore::DeleteParams(), QString());
    MessageService::information(QStringLiteral("删除项目价格操作完成"), MessageService::hintCaption(), this);
}

} // namespace quellix
