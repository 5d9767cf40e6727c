/*
 * Offers the exchanges between the shop's items and the server in one dialog: upload, deletion on
 * the server, two kinds of download, comparison and the repair of package card items. Each button
 * runs one method inside a common guard, so the methods simply raise and the guard shows the
 * message. Downloads go from the remote call into the sync store, which also holds the key maps
 * cleared after a deletion. Comparison and server-only deletion are left to
 * Tfm_ClientSvrItemCompare.
 */
#include "items/ui/Tfm_ItemDataSync.h"

#include "core/common/IBackgroundWork.h"
#include "core/common/ICommonRemoteCall.h"
#include "core/common/IWaitingCall.h"
#include "core/gui/MessageService.h"
#include "core/gui/WindowPlacement.h"
#include "core/tools/Exceptions.h"
#include "items/IItemServerLink.h"
#include "items/ItemStores.h"
#include "items/CardTimeItemCheck.h"
#include "items/ItemSyncStore.h"
#include "items/ui/ItemsForms.h"
#include "items/ui/ItemsFormCommands.h"
#include "items/ui/Tfm_ClientSvrItemCompare.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <functional>

namespace quellix {

namespace {

// Keeps a button disabled while its work runs, also when the work raises.
class ButtonBusy
{
public:
    // The button is borrowed and must outlive this object; a second press cannot start the same
    // work while it exists.
    explicit ButtonBusy(QPushButton *button) : m_button(button) { m_button->setEnabled(false); }
    ~ButtonBusy() { m_button->setEnabled(true); }
    // A copy would enable the button again at its own end, while the work is still running.
    ButtonBusy(const ButtonBusy &) = delete;
    ButtonBusy &operator=(const ButtonBusy &) = delete;

private:
    QPushButton *m_button;
};

} // namespace

void Tfm_ItemDataSync::ShowItemDataSync(const ItemsServices &services, QWidget *parent)
{
    Tfm_ItemDataSync dialog(services, parent);
    dialog.exec();
}

Tfm_ItemDataSync::Tfm_ItemDataSync(const ItemsServices &services, QWidget *parent) : QDialog(parent), m_services(services)
{
    // One store serves the whole life of the dialog, made on the upload queue and the server link.
    m_store = services.stores->ItemSync(*services.uploads, services.server);
    setWindowTitle(QStringLiteral("客户端与服务端(服务与产品)项目同步"));

    CheckBox_Asynchronous = new QCheckBox(QStringLiteral("数据上传时采用异步方式"), this);
    // The starting choices: upload in the background without stopped items, and from the head shop
    // take common items only, overwriting prices and bar codes. The boxes left unticked, cost and
    // both insert-only ones, have to be chosen by the user.
    CheckBox_Asynchronous->setChecked(true);
    CheckBox_SkipStopped = new QCheckBox(QStringLiteral("不上传已停用的项目"), this);
    CheckBox_SkipStopped->setChecked(true);
    Button_UploadAll = new QPushButton(QStringLiteral("全部项目开始上传"), this);
    Button_DeleteNonRef = new QPushButton(QStringLiteral("删除在服务端未被引用的所有项目(或项目类别)"), this);
    Button_DeleteServerOnly = new QPushButton(QStringLiteral("从服务端删除在服务端有本地没有的项目(或项目类别)"), this);
    CheckBox_OwnInsertOnly = new QCheckBox(QStringLiteral("仅新增不存在的项目,不更新已存在的项目"), this);
    Button_DownloadOwn = new QPushButton(QStringLiteral("开始下载全部项目"), this);
    Radio_HeadAll = new QRadioButton(QStringLiteral("全部项目"), this);
    Radio_HeadCommonOnly = new QRadioButton(QStringLiteral("仅公共项目"), this);
    Radio_HeadCommonOnly->setChecked(true);
    CheckBox_HeadInsertOnly = new QCheckBox(QStringLiteral("仅新增不存在的项目,不更新已存在的项目"), this);
    CheckBox_MatchByName = new QCheckBox(
        QStringLiteral("根据项目(或项目分类)名称确定本地是否存在与总店非公共项目(或项目分类)对应的项目(或项目分类)"), this);
    CheckBox_MatchByName->setChecked(true);
    CheckBox_OverwritePrice = new QCheckBox(QStringLiteral("更新时是否覆盖销售价格"), this);
    CheckBox_OverwritePrice->setChecked(true);
    CheckBox_OverwriteBarCode = new QCheckBox(QStringLiteral("更新时是否覆盖条码"), this);
    CheckBox_OverwriteBarCode->setChecked(true);
    CheckBox_OverwriteCost = new QCheckBox(QStringLiteral("项目新建或更新时是否覆盖成本价格"), this);
    Button_DownloadHead = new QPushButton(QStringLiteral("开始下载全部项目"), this);
    Button_Compare = new QPushButton(QStringLiteral("下载服务端数据进行对比"), this);
    Button_RepairTimeItems = new QPushButton(QStringLiteral("对计次项目进行转变操作"), this);

    // Builds one numbered group: the explanation, then the controls, then each button in a row of
    // its own, pushed to the right by the stretch. The controls were created on the dialog and are
    // moved into the box here, so the box owns them from then on.
    auto group = [this](const QString &title, const QString &explanation, const QList<QWidget *> &controls,
                        const QList<QPushButton *> &buttons) {
        auto *box = new QGroupBox(title, this);
        auto *inner = new QVBoxLayout(box);
        auto *label = new QLabel(explanation, box);
        label->setWordWrap(true);
        inner->addWidget(label);
        for (QWidget *w : controls) {
            w->setParent(box);
            inner->addWidget(w);
        }
        for (QPushButton *b : buttons) {
            b->setParent(box);
            auto *row = new QHBoxLayout;
            row->addStretch(1);
            row->addWidget(b);
            inner->addLayout(row);
        }
        inner->addStretch(1);
        return box;
    };
    // Puts the two radio buttons side by side as one control for the group helper. Sharing this
    // parent also keeps them an exclusive pair.
    QWidget *headKinds = new QWidget(this);
    auto *kindsRow = new QHBoxLayout(headKinds);
    kindsRow->setContentsMargins(0, 0, 0, 0);
    kindsRow->addWidget(Radio_HeadAll);
    kindsRow->addWidget(Radio_HeadCommonOnly);
    kindsRow->addStretch(1);

    auto *grid = new QGridLayout(this);
    // Groups 1 to 3 go down the left column. Group 4 stands beside the first two over two rows, 5
    // sits below it, and 6 runs across both columns at the bottom.
    grid->addWidget(group(QStringLiteral("1) 客户端(服务与产品)项目全部上传到服务端"),
                          QStringLiteral("把本店的全部项目及其分类上传到服务端，作为服务端上本店项目的备份，上传前清除项目与服务端的对应关系。"),
                          {CheckBox_Asynchronous, CheckBox_SkipStopped}, {Button_UploadAll}),
                    0, 0);
    grid->addWidget(group(QStringLiteral("2) 删除本店在服务端上的项目(服务或产品)"),
                          QStringLiteral("删除本店在服务端上的项目，本地项目不受影响。"), {},
                          {Button_DeleteNonRef, Button_DeleteServerOnly}),
                    1, 0);
    grid->addWidget(group(QStringLiteral("3) 从服务端下载本店的全部(服务与产品)项目"),
                          QStringLiteral("从服务端取回本店上传的全部项目，按项目的唯一标识对应本地项目。"), {CheckBox_OwnInsertOnly},
                          {Button_DownloadOwn}),
                    2, 0);
    grid->addWidget(group(QStringLiteral("4) 从服务端下载总店的(服务与产品)项目"),
                          QStringLiteral("从服务端下载总店的项目作为本店项目，按公共编号对应本地项目，下载的项目会上传为本店项目。"),
                          {headKinds, CheckBox_HeadInsertOnly, CheckBox_MatchByName, CheckBox_OverwritePrice,
                           CheckBox_OverwriteBarCode, CheckBox_OverwriteCost},
                          {Button_DownloadHead}),
                    0, 1, 2, 1);
    grid->addWidget(group(QStringLiteral("5) 对比客户端与服务端的(服务与产品)项目信息"),
                          QStringLiteral("下载服务端上本店的项目，与本地项目逐一对比。"), {}, {Button_Compare}),
                    2, 1);
    grid->addWidget(group(QStringLiteral("6) 套餐卡计次项目客户端不可用的处理"),
                          QStringLiteral("套餐卡中的计次项目在本地找不到对应项目时，按公共编号调整为本地可用的项目。"), {},
                          {Button_RepairTimeItems}),
                    3, 0, 1, 2);
    // The caption is long, so the tooltip gives the full text even where the box cannot show it.
    CheckBox_MatchByName->setToolTip(CheckBox_MatchByName->text());
    // Moving the controls into their groups reorders the focus chain: the
    // groups are walked in their numbered order.
    const QList<QWidget *> order{CheckBox_Asynchronous, CheckBox_SkipStopped, Button_UploadAll, Button_DeleteNonRef,
                                 Button_DeleteServerOnly, CheckBox_OwnInsertOnly, Button_DownloadOwn, Radio_HeadAll,
                                 Radio_HeadCommonOnly, CheckBox_HeadInsertOnly, CheckBox_MatchByName, CheckBox_OverwritePrice,
                                 CheckBox_OverwriteBarCode, CheckBox_OverwriteCost, Button_DownloadHead, Button_Compare,
                                 Button_RepairTimeItems};
    // Each call places a control right after its predecessor, so the pairs have to be linked from
    // first to last.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
    // Comes after the groups are filled, when the wrapped explanations are in their final layout.
    WindowPlacement::FitWrappedText(this);

    // An exception must not leave a slot and enter Qt's event loop, so all the work below passes
    // through here. The connections copy this helper, because the local one is gone when the
    // constructor returns.
    auto guarded = [this](const std::function<void()> &work) { ItemsFormCommands::RunShowingFailure(this, work); };
    connect(Button_UploadAll, &QPushButton::clicked, this, [this, guarded] { guarded([this] { UploadAllItems(); }); });
    connect(Button_DeleteNonRef, &QPushButton::clicked, this, [this, guarded] { guarded([this] { DeleteNonRefItems(); }); });
    connect(Button_DeleteServerOnly, &QPushButton::clicked, this,
            [this, guarded] { guarded([this] { DeleteServerOnlyItems(); }); });
    // Both downloads share one method; the flag tells the head shop's items from the shop's own.
    connect(Button_DownloadOwn, &QPushButton::clicked, this, [this, guarded] { guarded([this] { DownloadItems(false); }); });
    connect(Button_DownloadHead, &QPushButton::clicked, this, [this, guarded] { guarded([this] { DownloadItems(true); }); });
    connect(Button_Compare, &QPushButton::clicked, this, [this, guarded] { guarded([this] { CompareItems(); }); });
    connect(Button_RepairTimeItems, &QPushButton::clicked, this,
            [this, guarded] { guarded([this] { RepairCardTimeItems(); }); });
}

Tfm_ItemDataSync::~Tfm_ItemDataSync() = default;

void Tfm_ItemDataSync::log(const QString &text, int level) const
{
    m_services.Log(text, level);
}

// The asynchronous choice is read once, so the upload and the message after it agree even if the
// box changes meanwhile.
void Tfm_ItemDataSync::UploadAllItems()
{
    const bool asynchronous = CheckBox_Asynchronous->isChecked();
    {
        // The inner block ends before the message, so the button is usable again by the time the
        // user reads it. If the upload raises, the button is enabled too and no message of success
        // appears.
        ButtonBusy busy(Button_UploadAll);
        m_services.server->UploadAllItems(asynchronous, CheckBox_SkipStopped->isChecked());
    }
    // In asynchronous mode the items have only been submitted at this point, so the text promises
    // no completion.
    MessageService::information(asynchronous ? QStringLiteral("全部项目已提交上传，依据项目数据的多少以及其他的因素，上传完成时间不确定")
                                             : QStringLiteral("全部项目上传已完成"),
                                MessageService::hintCaption(), this);
}

// Asks first, then deletes on the server, and clears the local key maps only after the server call
// has succeeded. If that call fails, the maps stay as they were.
void Tfm_ItemDataSync::DeleteNonRefItems()
{
    if (!ItemsFormCommands::Confirmed(QStringLiteral("确定删除本店在服务端的全部未引用项目吗 ?"), this))
        return;
    try {
        ButtonBusy busy(Button_DeleteNonRef);
        m_services.remote->CommonRemoteCall(QStringLiteral("Shop_DeleteAllNonRefItems"), QString(), QString());
        // The server dropped only items and their categories: the keys of
        // employees and jobs still hold.
        m_store->ClearItemKeyMaps();
    } catch (const Exception &e) {
        // Raised anew with a prefix that names the failing step; the guard around the button then
        // shows it. The log line and the message below are skipped in that case.
        throw Exception(QStringLiteral("服务端执行调用失败：") + e.message());
    }
    log(QStringLiteral("删除本店在服务端的全部未被引用的项目(或项目分类)"), 1);
    MessageService::information(QStringLiteral("从服务端删除本店未被引用的全部项目(或项目分类)完成"), MessageService::hintCaption(),
                                this);
}

// The question comes before the download. The ids to delete are then worked out from a fresh
// comparison, not from one the user may have looked at earlier.
void Tfm_ItemDataSync::DeleteServerOnlyItems()
{
    if (!ItemsFormCommands::Confirmed(QStringLiteral("确定删除在服务端有在本地找不到对应的服务端项目吗 ?"), this))
        return;
    Tfm_ClientSvrItemCompare::ShowCompare(m_services, Tfm_ClientSvrItemCompare::DeleteServerOnly, this);
}

// Gathers the choices, downloads, lets the store import the reply, then logs and reports. A
// failure at either step leaves by exception, so the log line stands for a finished import.
void Tfm_ItemDataSync::DownloadItems(bool headShop)
{
    const bool commonOnly = Radio_HeadCommonOnly->isChecked();
    ItemSyncStore::Options options;
    options.headShop = headShop;
    // Each of the two groups has its own insert-only box, so the one belonging to the pressed
    // button is read.
    options.insertOnly = (headShop ? CheckBox_HeadInsertOnly : CheckBox_OwnInsertOnly)->isChecked();
    // These four boxes stand in the head shop's group; headShop travels with them in the options,
    // so the store can tell which kind of download it is handling.
    options.matchByName = CheckBox_MatchByName->isChecked();
    options.overwritePrice = CheckBox_OverwritePrice->isChecked();
    options.overwriteBarCode = CheckBox_OverwriteBarCode->isChecked();
    options.overwriteCost = CheckBox_OverwriteCost->isChecked();
    {
        // Covers the import as well as the download, so the button stays off until the local data
        // is written.
        ButtonBusy busy(headShop ? Button_DownloadHead : Button_DownloadOwn);
        QDomDocument reply;
        // Only the remote call is wrapped, so the download prefix is not put on an error raised by
        // the import.
        try {
            reply = m_services.remote->CommonRemoteCall(ItemSyncStore::DownloadVerb(headShop),
                                                       ItemSyncStore::DownloadParams(headShop, commonOnly), QString());
        } catch (const Exception &e) {
            throw Exception(QStringLiteral("从服务端下载数据失败：") + e.message());
        }
        m_store->DownloadItems(reply, options);
    }
    // (log line, message) of the kind of download.
    const std::pair<QString, QString> said =
        !headShop   ? std::pair{QStringLiteral("从服务端下载全部项目"), QStringLiteral("从服务端下载全部项目完成")}
        : commonOnly ? std::pair{QStringLiteral("从服务端下载总店项目(仅公共)数据"), QStringLiteral("从服务端下载总店项目(仅公共)数据完成")}
                     : std::pair{QStringLiteral("从服务端下载总店项目数据"), QStringLiteral("从服务端下载总店项目数据完成")};
    log(said.first, 1);
    MessageService::information(said.second, MessageService::hintCaption(), this);
}

// Takes the same route as the server-only deletion, but in the mode that shows the grid.
void Tfm_ItemDataSync::CompareItems()
{
    Tfm_ClientSvrItemCompare::ShowCompare(m_services, Tfm_ClientSvrItemCompare::ShowComparison, this);
}

// Works in three stages: rebuild the key map, download the card items, check them against the
// local items. The change is sent to the server only if something can be converted and the user
// agrees.
void Tfm_ItemDataSync::RepairCardTimeItems()
{
    // The key map first, so items the server knows under another key are
    // found; a wait the user ended goes on to the check all the same.
    QString errorText;
    // The worker captures just this pointer and not the dialog, so no widget is touched outside
    // the GUI thread.
    IItemServerLink *server = m_services.server;
    // Only answer 2 counts as a failure and stops the repair with its text.
    if (m_services.background->RunWaiting(QStringLiteral("正在重构服务端与客户端数据对应关系"), 0, 2,
                                          [server] { server->RebuildKeyCorr(); }, errorText) == 2)
        throw Exception(errorText);

    QDomDocument reply;
    // The variable is used twice; clearing it keeps text from the rebuild out of a failure
    // reported by the download.
    errorText.clear();
    switch (m_services.waitingCall->CallWaiting(CardTimeItemCheck::ListVerb(), QString(),
                                                QStringLiteral("从服务端下载套餐卡计次项目数据到本地进行比对"), reply, errorText)) {
    case 1:
        break;
    case 2:
        throw Exception(errorText);
    // Here, unlike during the rebuild, an ended wait stops the repair, as there is no reply to
    // check.
    case 3:
        return;
    default:
        throw Exception(QStringLiteral("未知错误"));
    }
    const CardTimeItemCheck check = CardTimeItemCheck::Check(*m_services.dao, reply);
    // With 3 convertible items the user is asked and the change is sent; with 0 the method falls
    // through to the plain report at the end.
    if (check.convertible > 0) {
        if (!ItemsFormCommands::Confirmed(check.Question(), this))
            return;
        // The parameters come from the same check the question was built on, so what is sent is
        // what the user agreed to.
        m_services.remote->CommonRemoteCall(CardTimeItemCheck::ChangeVerb(), check.ChangeParams(), QString());
        MessageService::information(QStringLiteral("将不可用的项目对等调整为可用项目已完成"), MessageService::hintCaption(), this);
        // Written only after the server accepted the change, at level 2, where the dialog's other
        // log lines use 1.
        log(check.LogText(), 2);
        return;
    }
    // Reached when nothing can be converted: the user gets the findings and nothing is changed by
    // this step.
    MessageService::information(check.Report(), MessageService::hintCaption(), this);
}

} // namespace quellix
