/*
 * Builds the desk's two lists and keeps the board's reminder counts current. Init must follow the
 * constructor: it fills the board, hooks the worker's OnRemindDone and starts the timer, and until
 * then LoadMyDesk, the timer handler and RefreshServerInfo do nothing. The timer asks the worker
 * for a run, the callback leads to RefreshCounts, and that writes the counts through
 * UpdateItemCount. A click on the board reaches ItemClick by its desk code, which opens the screen
 * and then asks for a new run; a click on the work desk hands a function id to the shell.
 */
#include "TFram_Desk.h"

#include "DeskServices.h"
#include "core/gui/IClientAccess.h"
#include "core/gui/IMemberReminderScreens.h"
#include "core/gui/ISMSSendQueueScreens.h"
#include "TDM_DeskFunctions.h"
#include "TDM_Thread.h"
#include "TfrmDeskSet.h"
#include "core/widgets/HandlerGuard.h"
#include "shell/TDMBasicDataPurview.h"
#include "shell/TdmSystemWin.h"
#include "core/gui/MessageService.h"
#include "core/sys/TDMSys.h"
#include "core/tools/Exceptions.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace quellix {

namespace {

// One line of the board. The code is independent of the position, so lookups have to search by
// code: the sixth entry, dcStockAlert, has code 8.
struct BoardItem
{
    int code;
    const char *caption;
    const char *countText;   // null: the item shows no count
    int category;            // the reminder counter; 0 none
};

// In board order.
const BoardItem kBoard[] = {
    {TFram_Desk::dcBirthday, "会员生日提醒", "会员生日提醒：", 1},
    {TFram_Desk::dcCustomerRemind, "顾客提醒", "顾客提醒：", 2},
    {TFram_Desk::dcBalance, "会员卡余额提醒", "会员卡余额提醒：", 3},
    {TFram_Desk::dcTimes, "会员卡次数提醒", "会员卡次数提醒：", 4},
    {TFram_Desk::dcNoSale, "顾客久未来店提醒", "顾客久未来店提醒：", 5},
    {TFram_Desk::dcStockAlert, "库存报警提醒", "库存报警提醒：", 6},
    {TFram_Desk::dcCredit, "挂账提醒", "挂账提醒：", 7},
    {TFram_Desk::dcTodaySMS, "今日提醒短信", "今日提醒短信：", 0},
    {TFram_Desk::dcRanking, "本店顾客排行榜", nullptr, 0},
    {TFram_Desk::dcServerInfo, "服务器信息", "服务器信息：", 0},
    {TFram_Desk::dcServerStatus, "服务器状态", nullptr, 0},
};

// Null for a code the table lacks. The pointer leads into the static table, so it stays valid and
// is not to be freed.
const BoardItem *boardItem(int code)
{
    for (const BoardItem &b : kBoard)
        if (b.code == code)
            return &b;
    return nullptr;
}

// The stored colours are Windows colour values: blue in the high byte.
QString colour(int value)
{
    // name() gives the #rrggbb form a style sheet takes. 16363373 is 0xF9AF6D, so red is 0x6D,
    // green 0xAF and blue 0xF9, which makes "#6daff9"; 255 makes "#ff0000".
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF).name();
}

// The fields fill %1 to %6 of the style sheet in SetColorScheme: two gradients given by their
// ends, the background of the lists and the text colour of a hovered item.
struct Scheme
{
    int barStart, barStop, captionStart, captionStop, group, hot;
};
const Scheme kSchemes[] = {
    {16363373, 12679992, 11654653, 2458367, 16363373, 255},
    {15392989, 15392989, 15392989, 15392989, 16513785, 16711680},
    {16645629, 16645629, 16645629, 16645629, 16645629, 3750869},
};

} // namespace

TFram_Desk::TFram_Desk(TDMSys &sys, TDMBasicDataPurview &purview, TDM_DeskFunctions &functions, TdmSystemWin &systemWin,
                       TDM_Thread &thread, DeskServices &services, QWidget *parent)
    : QWidget(parent), m_sys(sys), m_functions(functions), m_purview(purview), m_systemWin(systemWin), m_thread(thread), m_services(services)
{
    setObjectName(QStringLiteral("Fram_Desk"));
    // A QWidget subclass paints the background from a style sheet only with this attribute. The
    // sheet finds the widgets by their object names, so these must match its selectors.
    setAttribute(Qt::WA_StyledBackground, true);
    lblInfo = new QLabel(QStringLiteral("信息台"), this);
    lblMyDesk = new QLabel(QStringLiteral("我的工作台"), this);
    for (QLabel *l : {lblInfo, lblMyDesk}) {
        l->setObjectName(QStringLiteral("DeskGroupCaption"));
        l->setMinimumHeight(28);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    sbtn_DeskSet = new QToolButton(this);
    sbtn_DeskSet->setText(QStringLiteral("…"));
    sbtn_DeskSet->setToolTip(QStringLiteral("工作台"));
    rzgrp_Info = new QListWidget(this);
    rzgrp_MyDesk = new QListWidget(this);
    for (QListWidget *list : {rzgrp_Info, rzgrp_MyDesk}) {
        list->setObjectName(QStringLiteral("DeskGroup"));
        list->setFrameShape(QFrame::NoFrame);
        list->setCursor(Qt::PointingHandCursor);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    layout->addWidget(lblInfo);
    layout->addWidget(rzgrp_Info, 3);
    auto *myDeskBar = new QHBoxLayout;
    myDeskBar->addWidget(lblMyDesk, 1);
    myDeskBar->addWidget(sbtn_DeskSet);
    layout->addLayout(myDeskBar);
    layout->addWidget(rzgrp_MyDesk, 2);

    // The timer repeats, but its handler stops it at the first tick, so each start() brings one
    // request to the worker 2 s later.
    tmrLoadData.setInterval(2000);
    tmrLoadData.setSingleShot(false);
    connect(&tmrLoadData, &QTimer::timeout, this, [this] { tmrLoadDataTimer(); });
    connect(sbtn_DeskSet, &QToolButton::clicked, this, [this] { HandlerGuard::Run(&m_sys, [this] { sbtn_DeskSetClick(); }); });
    connect(rzgrp_Info, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int code = item->data(Qt::UserRole).toInt();
        HandlerGuard::Run(&m_sys, [this, code] { ItemClick(code); });
    });
    connect(rzgrp_MyDesk, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // The shell gets the list itself as the clicked control, so the function id travels as a
        // dynamic property on it. Setting an invalid QVariant afterwards removes the property
        // again.
        rzgrp_MyDesk->setProperty("functionId", item->data(Qt::UserRole));
        m_systemWin.FunctionControlClick(rzgrp_MyDesk);
        rzgrp_MyDesk->setProperty("functionId", QVariant());
    });
    // The lambda's own parent hides the constructor's: the dialog belongs to the widget given at
    // the call.
    ShowDeskSet = [this](QWidget *parent) {
        return TfrmDeskSet::ShowDeskSet(m_sys, m_functions, 1, parent);
    };
}

TFram_Desk::~TFram_Desk()
{
    // The callback captures this and must not outlive the desk. A desk that never ran Init has set
    // no callback and leaves the worker's alone.
    if (m_initialised)
        m_thread.OnRemindDone = nullptr;
}

void TFram_Desk::Init(int scheme)
{
    // Clearing first keeps a repeated Init from doubling the items.
    rzgrp_Info->clear();
    for (const BoardItem &b : kBoard) {
        auto *item = new QListWidgetItem(QString::fromUtf8(b.caption), rzgrp_Info);
        item->setData(Qt::UserRole, b.code);
        item->setSizeHint(QSize(0, 30));
    }
    SetColorScheme(scheme);
    // Has to come after the items are made, since it looks them up with FindItem and skips those
    // it cannot find.
    ApplyVisibility();
    m_thread.OnRemindDone = [this] { RefreshCounts(); };
    tmrLoadData.start();
    m_initialised = true;
}

void TFram_Desk::ApplyVisibility()
{
    rzgrp_MyDesk->setVisible(true);
    lblMyDesk->setVisible(true);
    if (QListWidgetItem *i = FindItem(dcRanking))
        i->setHidden(false);
    if (QListWidgetItem *i = FindItem(dcServerInfo))
        i->setHidden(!m_sys.GetServerInfoVisible());
    // Hidden items stay in the list, so FindItem still finds them and RefreshCounts goes on
    // updating their texts.
    for (int code : {dcBalance, dcTimes, dcNoSale})
        if (QListWidgetItem *i = FindItem(code))
            i->setHidden(true);
}

void TFram_Desk::tmrLoadDataTimer()
{
    if (!m_initialised)
        return;
    // Stopped before the run is asked for, so a run longer than 2 s is not requested again by the
    // next tick. RefreshCounts may start the timer once more.
    tmrLoadData.stop();
    m_thread.StartRemind();
}

void TFram_Desk::LoadMyDesk()
{
    if (!m_initialised || m_sys.User().ID().isEmpty())
        return;
    // Read before the list is cleared, so the old entries stay if this call throws.
    const QList<TDM_DeskFunctions::Entry> entries =
        m_functions.PurviewByUserID(m_sys.User().ID().toInt());
    rzgrp_MyDesk->setUpdatesEnabled(false);
    rzgrp_MyDesk->clear();
    for (const TDM_DeskFunctions::Entry &e : entries) {
        // An entry is left out when its function is not available to the purview, when it has no
        // name, or when it is marked inside.
        if (!m_purview.IsFunctionAvailable(e.functionId) || e.name.isEmpty() || e.inside)
            continue;
        auto *item = new QListWidgetItem(e.name, rzgrp_MyDesk);
        item->setData(Qt::UserRole, e.functionId);
        item->setSizeHint(QSize(0, 30));
    }
    rzgrp_MyDesk->setUpdatesEnabled(true);
}

void TFram_Desk::SetColorScheme(int scheme)
{
    // The bounds match the three entries of kSchemes. Any other number leaves the current scheme
    // and m_scheme as they were.
    if (scheme < 0 || scheme > 2)
        return;
    m_scheme = scheme;
    const Scheme &s = kSchemes[scheme];
    setStyleSheet(QStringLiteral(
                      "#Fram_Desk { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2); } "
                      "#DeskGroupCaption { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %3, stop:1 %4); "
                      "padding-left: 6px; } "
                      "#DeskGroup { background: %5; font-size: 10.5pt; } "
                      "#DeskGroup::item:hover { color: %6; }")
                      .arg(colour(s.barStart), colour(s.barStop), colour(s.captionStart), colour(s.captionStop),
                           colour(s.group), colour(s.hot)));
}

// Searches the information board only. The result is null before Init has filled it or for an
// unknown code, so callers test it.
QListWidgetItem *TFram_Desk::FindItem(int deskCode) const
{
    for (int i = 0; i < rzgrp_Info->count(); ++i)
        if (rzgrp_Info->item(i)->data(Qt::UserRole).toInt() == deskCode)
            return rzgrp_Info->item(i);
    return nullptr;
}

void TFram_Desk::UpdateItemCount(int deskCode)
{
    // A count that cannot be read leaves the item as it is.
    try {
        QListWidgetItem *item = FindItem(deskCode);
        const BoardItem *b = boardItem(deskCode);
        if (!item || !b || !b->countText)
            return;
        // A positive category reads the worker's last counters, so a stock alert counter of 3
        // gives "库存报警提醒：3". The SMS item has category 0 and asks the SMS service instead. The
        // server information item matches neither branch; RefreshServerInfo writes its text.
        if (b->category > 0)
            item->setText(QString::fromUtf8(b->countText) + QString::number(m_thread.Remind().Count(b->category)));
        else if (deskCode == dcTodaySMS)
            item->setText(QString::fromUtf8(b->countText) + QString::number(m_services.sms.UnsentSMSCount()));
    } catch (const Exception &e) {
        // Logged and not passed on, so one failing count does not keep RefreshCounts from the
        // others. ItemClick also calls this from a destructor, where an exception leaving it would
        // end the program.
        HandlerGuard::LogFailure(m_sys, QStringLiteral("工作台计数"), e);
    }
}

void TFram_Desk::RefreshCounts()
{
    for (int code : {dcBirthday, dcCustomerRemind, dcBalance, dcTimes, dcNoSale, dcStockAlert, dcCredit, dcTodaySMS})
        UpdateItemCount(code);
    if (!m_sys.User().ID().isEmpty())
        m_services.sms.ArmSMSAutoShow();
    // The first run is followed by one more, 2 s later, while no reminder
    // SMS is waiting.
    const int unsent = m_services.sms.UnsentSMSCount();
    // After the second run the count is no longer 1, so the timer stays off and later runs come
    // from clicks on the board.
    if (m_thread.RemindRunCount() == 1 && unsent == 0)
        tmrLoadData.start();
}

void TFram_Desk::RefreshServerInfo()
{
    if (!m_initialised)
        return;
    if (QListWidgetItem *item = FindItem(dcServerInfo)) {
        item->setText(QStringLiteral("服务器信息：")
                      + QString::number(m_services.clientAccess.ClientMessageCount()));
        ItemClick(dcServerInfo);
    }
}

void TFram_Desk::ItemClick(int deskCode)
{
    QWidget *parent = window();
    // For functions whose screen speaks for itself: a message is shown only when RunFunction
    // answers true and left one.
    auto run = [this](int functionId) {
        QString message;
        if (m_systemWin.RunFunction(functionId, message) && !message.isEmpty())
            MessageService::information(message, QStringLiteral("提示"), window());
    };
    // The counts are asked again however the screen ends.
    struct Recount
    {
        TFram_Desk &desk;
        TDM_Thread &thread;
        int code;
        ~Recount()
        {
            // The destructor runs on a normal end and when a screen throws. StartRemind asks for
            // fresh counters, while UpdateItemCount at once writes what can be read now; the other
            // items follow when OnRemindDone calls RefreshCounts.
            thread.StartRemind();
            desk.UpdateItemCount(code);
        }
    } recount{*this, m_thread, deskCode};
    switch (deskCode) {
    case dcBirthday:
        run(310);
        break;
    case dcCustomerRemind:
        m_services.members.ShowMemberRemindList(0, m_sys.GetNow(), parent);
        break;
    case dcBalance:
        m_services.members.ShowBalanceRemind(1, parent);
        break;
    case dcTimes:
        m_services.members.ShowBalanceRemind(2, parent);
        break;
    case dcNoSale:
        m_services.members.ShowNoSaleRemind(parent);
        break;
    case dcRanking:
        m_services.members.ShowMemberRankinglist(parent);
        break;
    case dcServerInfo:
        // A click toggles the notices. They open 400 pixels left of and 100 below the parent's top
        // left corner on the screen: a parent at (1000, 50) puts them at (600, 150). Without a
        // parent there is no place to reckon from, and nothing opens.
        if (m_services.clientAccess.NoticesShowing())
            m_services.clientAccess.HideNotices();
        else if (QWidget *p = parentWidget())
            m_services.clientAccess.ShowNotices(p->mapToGlobal(QPoint(0, 0)).x() - 400,
                                                p->mapToGlobal(QPoint(0, 0)).y() + 100);
        break;
    case dcServerStatus: {
        // The status screen is the shell's own function; whatever it answers
        // is shown, a refusal included.
        QString message;
        m_systemWin.RunFunction(902, message);
        if (!message.isEmpty())
            MessageService::information(message, QStringLiteral("提示"), parent);
        break;
    }
    case dcStockAlert:
        run(410);
        break;
    case dcCredit:
        m_services.members.ShowMemberByCredit(parent);
        break;
    case dcTodaySMS:
        m_services.sms.ShowNeedSMSSendQueue(parent);
        break;
    default:
        break;
    }
}

void TFram_Desk::sbtn_DeskSetClick()
{
    // ShowDeskSet can be replaced from outside, and calling an empty std::function throws, hence
    // the first test. The work desk is read again only when the dialog answers 1.
    if (ShowDeskSet && ShowDeskSet(window()) == 1)
        LoadMyDesk();
}

} // namespace quellix
