/*
 * Builds a modal dialog that reads the remote module and the status sources once a second and
 * paints what it finds into sunken panels. The constructor lays out the widgets, wires the
 * handlers, speeds up the heartbeats, loads the switches and then starts the timer; the destructor
 * gives the heartbeat pace back and waits for a running rebuild. Switches and buttons write
 * straight to the remote module, and the next refresh shows the effect. The proxy fields are left
 * out of that refresh, so typing survives it, and one flag decides whether they can be edited. The
 * key-map rebuild is the one job run on a worker thread, which reports through the wait dialog.
 */
#include "Tfm_SvrAccessStatus.h"

#include "ISemiOfflineControl.h"
#include "Tfm_DisposeWaitDlg.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "remote/Tdm_RemoteSvr.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quellix {
namespace {

// The two style sheets paint() chooses between; a panel never passed to paint() keeps the default
// text colour.
const QString kGreen = QStringLiteral("color: #008000;");
const QString kRed = QStringLiteral("color: #FF0000;");

// Makes an empty value field; the text comes later from RefreshStatus. The minimum width keeps the
// frame visible while the text is empty, as the takeover panel is when the backup has not taken
// over.
QLabel *panel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumWidth(110);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Sets text and colour together, so a value that changes state cannot keep the colour of the one
// before.
void paint(QLabel *label, const QString &text, bool green)
{
    label->setText(text);
    label->setStyleSheet(green ? kGreen : kRed);
}

// Joins two literals with a line break, so the break falls where the caller put it; the label has
// no word wrap of its own.
QLabel *note(const QString &first, const QString &second, QWidget *parent)
{
    auto *label = new QLabel(first + QLatin1Char('\n') + second, parent);
    return label;
}

} // namespace

// Reachability picks the first half of the text and the switch adds the second. Reachable but
// switched off gives "可访问不允许", which RefreshStatus still paints green, because its colour follows
// reachability alone.
QString Tfm_SvrAccessStatus::ServerStatusText(bool canAccess, bool enabled)
{
    if (canAccess)
        return enabled ? QStringLiteral("可访问") : QStringLiteral("可访问不允许");
    return enabled ? QStringLiteral("无法访问") : QStringLiteral("无访问不允许");
}

// The rules are tried in order and the first match wins. The first two both need reduIsAdapter to
// be false, so after a takeover only the third can match, even when the main server answers. For
// example, main switched off, backup reachable and enabled, no takeover gives "转发主服务端" in green:
// the backup passes the request on.
QString Tfm_SvrAccessStatus::RequestTarget(bool mainCanAccess, bool mainEnabled, bool reduCanAccess, bool reduEnabled,
                                           bool reduIsAdapter, bool &green)
{
    green = true;
    if (mainCanAccess && mainEnabled && !reduIsAdapter)
        return QStringLiteral("主服务端");
    if ((!mainCanAccess || !mainEnabled) && reduCanAccess && reduEnabled && !reduIsAdapter)
        return QStringLiteral("转发主服务端");
    if (reduIsAdapter && reduEnabled)
        return QStringLiteral("冗余服务端");
    // No rule matched, so this is the one result shown in red. The caller's flag is written on
    // each path and need not be set beforehand.
    green = false;
    return QStringLiteral("无服务端");
}

// Turns a stored stamp into display text without seconds: "2026-12-13 08:05:09" becomes
// "2026-12-13 08:05". An empty or blank value means no sync was recorded, and text that fits
// neither format is shown as stored, trimmed, rather than hidden.
QString Tfm_SvrAccessStatus::TimeStampText(const QString &value)
{
    const QString text = value.trimmed();
    if (text.isEmpty())
        return QStringLiteral("[从未]");
    // The fixed format is tried first; the ISO form then accepts a stamp with a "T" between date
    // and time, or a date alone, which reads as midnight.
    QDateTime when = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!when.isValid())
        when = QDateTime::fromString(text, Qt::ISODate);
    // Four-digit years: "26-12-13" reads as a day of the month to many.
    return when.isValid() ? when.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : text;
}

// The services are borrowed pointers and must outlive the dialog, including the rebuild thread its
// destructor joins. LoadControls and RefreshStatus run before the constructor returns, so remote
// and sources are used from the start.
Tfm_SvrAccessStatus::Tfm_SvrAccessStatus(Services services, bool showLocalRedu, QWidget *parent)
    : QDialog(parent), m_services(std::move(services)), m_showLocalRedu(showLocalRedu)
{
    setWindowTitle(QStringLiteral(" 服务端访问状态"));

    auto *state = new QGroupBox(QStringLiteral("客户端连接到服务端当前状态"), this);
    Panel_MainSvrStatus = panel(state);
    Panel_ReduSvrStatus = panel(state);
    Panel_AdapterStatus = panel(state);
    Panel_MainHearbeatMSec = panel(state);
    Panel_ReduHearbeatMSec = panel(state);
    Panel_RequestToSvr = panel(state);
    // Columns run caption, value, caption, value, unit; the last row has no unit because it names
    // a target instead of a time.
    auto *stateGrid = new QGridLayout(state);
    stateGrid->addWidget(new QLabel(QStringLiteral("主服务端状态"), state), 0, 0);
    stateGrid->addWidget(Panel_MainSvrStatus, 0, 1);
    stateGrid->addWidget(new QLabel(QStringLiteral("最近一次心跳延迟"), state), 0, 2);
    stateGrid->addWidget(Panel_MainHearbeatMSec, 0, 3);
    stateGrid->addWidget(new QLabel(QStringLiteral("MSec"), state), 0, 4);
    stateGrid->addWidget(new QLabel(QStringLiteral("冗余服务端状态"), state), 1, 0);
    stateGrid->addWidget(Panel_ReduSvrStatus, 1, 1);
    stateGrid->addWidget(new QLabel(QStringLiteral("最近一次心跳延迟"), state), 1, 2);
    stateGrid->addWidget(Panel_ReduHearbeatMSec, 1, 3);
    stateGrid->addWidget(new QLabel(QStringLiteral("MSec"), state), 1, 4);
    stateGrid->addWidget(new QLabel(QStringLiteral("冗余服务端接管"), state), 2, 0);
    stateGrid->addWidget(Panel_AdapterStatus, 2, 1);
    stateGrid->addWidget(new QLabel(QStringLiteral("客户端当前请求将发往"), state), 2, 2);
    stateGrid->addWidget(Panel_RequestToSvr, 2, 3);

    auto *control = new QGroupBox(QStringLiteral("控制连接到服务端"), this);
    CheckBox_NonConnMainSvr = new QCheckBox(QStringLiteral("不连接到主服务端"), control);
    CheckBox_NonConnReduSvr = new QCheckBox(QStringLiteral("不连接到冗余服务端"), control);
    CheckBox_UseProxySvr = new QCheckBox(QStringLiteral("使用代理服务器"), control);
    Edit_ProxySvrAddress = new QLineEdit(control);
    Edit_ProxyUserName = new QLineEdit(control);
    Edit_ProxyPassword = new QLineEdit(control);
    Edit_ProxyPassword->setEchoMode(QLineEdit::Password);
    Btn_ChangeProxyParam = new QPushButton(QStringLiteral("修改代理服务参数"), control);
    Btn_ChangeProxyParamCancel = new QPushButton(QStringLiteral("取消修改"), control);
    auto *controlGrid = new QGridLayout(control);
    auto *switches = new QHBoxLayout;
    switches->addWidget(CheckBox_NonConnMainSvr);
    switches->addWidget(CheckBox_NonConnReduSvr);
    switches->addWidget(CheckBox_UseProxySvr);
    switches->addStretch();
    // The switches get a row layout of their own, spanning the four columns, so their widths do
    // not stretch the caption and field columns below.
    controlGrid->addLayout(switches, 0, 0, 1, 4);
    controlGrid->addWidget(new QLabel(QStringLiteral("代理服务器 地  址"), control), 1, 0);
    controlGrid->addWidget(Edit_ProxySvrAddress, 1, 1, 1, 3);
    controlGrid->addWidget(new QLabel(QStringLiteral("用户名"), control), 2, 0);
    controlGrid->addWidget(Edit_ProxyUserName, 2, 1);
    controlGrid->addWidget(new QLabel(QStringLiteral("密  码"), control), 2, 2);
    controlGrid->addWidget(Edit_ProxyPassword, 2, 3);
    auto *proxyButtons = new QHBoxLayout;
    proxyButtons->addStretch();
    proxyButtons->addWidget(Btn_ChangeProxyParam);
    proxyButtons->addWidget(Btn_ChangeProxyParamCancel);
    controlGrid->addLayout(proxyButtons, 3, 0, 1, 4);

    auto *queue = new QGroupBox(QStringLiteral("异步上传队列状况"), this);
    Label_UploadWaitCount = panel(queue);
    auto *queueRow = new QHBoxLayout(queue);
    queueRow->addWidget(new QLabel(QStringLiteral("当前等待上传的记录"), queue));
    queueRow->addWidget(Label_UploadWaitCount);
    queueRow->addWidget(new QLabel(QStringLiteral("个"), queue));
    queueRow->addStretch();

    auto *restruct = new QGroupBox(QStringLiteral("重构服务端 ＆客户端基础数据对应关系"), this);
    Btn_RestructClientSvrDataCorrSet = new QPushButton(QStringLiteral("重构数据对应关系"), restruct);
    auto *restructRow = new QHBoxLayout(restruct);
    restructRow->addWidget(note(QStringLiteral("说明：可以使用本操作重建“项目”、“员工”在服务"),
                                QStringLiteral("端和客户端数据的相互间的对应关系。"), restruct),
                           1);
    restructRow->addWidget(Btn_RestructClientSvrDataCorrSet);

    auto *affirm = new QGroupBox(QStringLiteral("服务端会员操作在客户端的确认"), this);
    Btn_ShowCardOperateResultAffirmDisposeDlg = new QPushButton(QStringLiteral("显示服务端客户端数据不符处理窗口"), affirm);
    auto *affirmRow = new QHBoxLayout(affirm);
    affirmRow->addWidget(note(QStringLiteral("说明：该窗口在有需要处理的数据时会自动弹出，当设"),
                              QStringLiteral("置为不自动弹出后可以用这个按钮打开该窗口。"), affirm),
                         1);
    affirmRow->addWidget(Btn_ShowCardOperateResultAffirmDisposeDlg);

    // This group is built even when it is not wanted, so its pointers are valid for every method;
    // ApplyEditState then hides it according to m_showLocalRedu.
    GroupBox_LocalRedu = new QGroupBox(QStringLiteral("从服务端增量同步重要数据到客户端"), this);
    Label_LastAllSync = panel(GroupBox_LocalRedu);
    Label_LastIncrSync = panel(GroupBox_LocalRedu);
    Label_HalfOfflineStatus = panel(GroupBox_LocalRedu);
    Label_WaitCallNumber = panel(GroupBox_LocalRedu);
    Btn_AllDataSync = new QPushButton(QStringLiteral("立即完整同步"), GroupBox_LocalRedu);
    Btn_HalfOffline = new QPushButton(QStringLiteral("开启半脱机"), GroupBox_LocalRedu);
    auto *reduGrid = new QGridLayout(GroupBox_LocalRedu);
    reduGrid->addWidget(new QLabel(QStringLiteral("上次完整同步时间"), GroupBox_LocalRedu), 0, 0);
    reduGrid->addWidget(Label_LastAllSync, 0, 1);
    reduGrid->addWidget(new QLabel(QStringLiteral("上次增量同步时间"), GroupBox_LocalRedu), 0, 2);
    reduGrid->addWidget(Label_LastIncrSync, 0, 3);
    reduGrid->addWidget(new QLabel(QStringLiteral("半脱机工作状态"), GroupBox_LocalRedu), 1, 0);
    reduGrid->addWidget(Label_HalfOfflineStatus, 1, 1);
    reduGrid->addWidget(new QLabel(QStringLiteral("等待执行冗余调用"), GroupBox_LocalRedu), 1, 2);
    // Number and unit share one grid cell, which keeps the grid at four columns and lets the
    // button row below span exactly those.
    auto *waitCalls = new QHBoxLayout;
    waitCalls->addWidget(Label_WaitCallNumber);
    waitCalls->addWidget(new QLabel(QStringLiteral("条"), GroupBox_LocalRedu));
    reduGrid->addLayout(waitCalls, 1, 3);
    auto *reduButtons = new QHBoxLayout;
    reduButtons->addStretch();
    reduButtons->addWidget(Btn_AllDataSync);
    reduButtons->addWidget(Btn_HalfOffline);
    reduGrid->addLayout(reduButtons, 2, 0, 1, 4);

    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(btnClose);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(state);
    layout->addWidget(control);
    layout->addWidget(queue);
    layout->addWidget(restruct);
    layout->addWidget(affirm);
    layout->addWidget(GroupBox_LocalRedu);
    layout->addLayout(closeRow);

    Tdm_RemoteSvr *remote = m_services.remote;
    // The box reads "do not connect", hence the negation: ticking it passes false to
    // SetMainSvrEnabled. The signal is clicked and not toggled, because setChecked in LoadControls
    // also emits toggled and would write the loaded state straight back.
    connect(CheckBox_NonConnMainSvr, &QCheckBox::clicked, this,
            [this, remote](bool checked) { Guarded([remote, checked] { remote->SetMainSvrEnabled(!checked); }); });
    connect(CheckBox_NonConnReduSvr, &QCheckBox::clicked, this,
            [this, remote](bool checked) { Guarded([remote, checked] { remote->SetReduSvrEnabled(!checked); }); });
    // Unlike the two above, this box is worded positively, so its state is passed on unchanged.
    connect(CheckBox_UseProxySvr, &QCheckBox::clicked, this,
            [this, remote](bool checked) { Guarded([remote, checked] { remote->SetUseProxy(checked); }); });
    connect(Btn_ChangeProxyParam, &QPushButton::clicked, this, &Tfm_SvrAccessStatus::Btn_ChangeProxyParamClick);
    connect(Btn_ChangeProxyParamCancel, &QPushButton::clicked, this, &Tfm_SvrAccessStatus::Btn_ChangeProxyParamCancelClick);
    connect(Btn_RestructClientSvrDataCorrSet, &QPushButton::clicked, this,
            &Tfm_SvrAccessStatus::Btn_RestructClientSvrDataCorrSetClick);
    connect(Btn_ShowCardOperateResultAffirmDisposeDlg, &QPushButton::clicked, this,
            &Tfm_SvrAccessStatus::Btn_ShowCardOperateResultAffirmDisposeDlgClick);
    connect(Btn_AllDataSync, &QPushButton::clicked, this, &Tfm_SvrAccessStatus::Btn_AllDataSyncClick);
    connect(Btn_HalfOffline, &QPushButton::clicked, this, &Tfm_SvrAccessStatus::Btn_HalfOfflineClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    // Each call links one pair, so the chain must stay in this order to lead from the switches
    // through the proxy fields to their buttons.
    setTabOrder(CheckBox_NonConnMainSvr, CheckBox_NonConnReduSvr);
    setTabOrder(CheckBox_NonConnReduSvr, CheckBox_UseProxySvr);
    setTabOrder(CheckBox_UseProxySvr, Edit_ProxySvrAddress);
    setTabOrder(Edit_ProxySvrAddress, Edit_ProxyUserName);
    setTabOrder(Edit_ProxyUserName, Edit_ProxyPassword);
    setTabOrder(Edit_ProxyPassword, Btn_ChangeProxyParam);
    setTabOrder(Btn_ChangeProxyParam, Btn_ChangeProxyParamCancel);

    // This interval is also the heartbeat limit used below and in the destructor; changing it
    // changes both.
    Timer_RefreshStatus.setInterval(1000);
    connect(&Timer_RefreshStatus, &QTimer::timeout, this, &Tfm_SvrAccessStatus::RefreshStatus);
    // The screen shows what the heartbeats found; at the shop's pace (half
    // a minute) a server gone away would still read "可访问" long after.
    // While it is open they beat as often as it refreshes.
    if (Tdm_RemoteSvr *watched = m_services.remote) {
        // The old pace is remembered even when it is not replaced. With 30000 the heartbeats go to
        // 1000 while the screen is open; with 500 they are already faster than the refresh and
        // stay as they are.
        m_shopHeartbeatMSec = watched->HeartbeatIntervalMSec();
        if (m_shopHeartbeatMSec > Timer_RefreshStatus.interval())
            watched->SetHeartbeatIntervalMSec(Timer_RefreshStatus.interval());
    }
    // Runs once and not on the timer, which would otherwise overwrite proxy values while the user
    // types them.
    LoadControls();
    // The first refresh is made by hand, or the panels would stay blank until the first tick a
    // second later.
    RefreshStatus();
    Timer_RefreshStatus.start();
}

// The pace is given back before the join, so a long rebuild does not keep the heartbeats fast.
// Closing blocks the GUI thread until the worker ends.
Tfm_SvrAccessStatus::~Tfm_SvrAccessStatus()
{
    Timer_RefreshStatus.stop();
    // The same comparison as in the constructor, so the pace is written back only when it was
    // replaced there.
    if (m_services.remote && m_shopHeartbeatMSec > Timer_RefreshStatus.interval())
        m_services.remote->SetHeartbeatIntervalMSec(m_shopHeartbeatMSec);
    // A rebuild the user stopped waiting for still finishes its transaction.
    if (m_rebuild.joinable())
        m_rebuild.join();
}

// The form lives on the stack, so its destructor runs before this returns; the caller may
// therefore wait here for a rebuild after the window has closed.
void Tfm_SvrAccessStatus::ShowSvrAccessStatus(const Services &services, bool showLocalRedu, QWidget *parent)
{
    Tfm_SvrAccessStatus form(services, showLocalRedu, parent);
    form.exec();
}

// Runs the action at once on the calling thread, so lambdas may capture this and locals freely.
// Only Exception and types derived from it become a message; anything else passes through to the
// caller.
void Tfm_SvrAccessStatus::Guarded(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Exception &e) {
        MessageService::error(e.message(), QStringLiteral("提示"), this);
    }
}

// Overwrites whatever was typed with the values the remote module holds. Loading, cancelling and
// the end of a save all rely on that.
void Tfm_SvrAccessStatus::ShowProxyValues()
{
    Edit_ProxySvrAddress->setText(m_services.remote->ProxyAddress());
    Edit_ProxyUserName->setText(m_services.remote->ProxyUserName());
    Edit_ProxyPassword->setText(m_services.remote->ProxyPassword());
}

void Tfm_SvrAccessStatus::LoadControls()
{
    Tdm_RemoteSvr &remote = *m_services.remote;
    CheckBox_NonConnMainSvr->setChecked(!remote.MainSvrEnabled());
    CheckBox_NonConnReduSvr->setChecked(!remote.ReduSvrEnabled());
    CheckBox_UseProxySvr->setChecked(remote.UseProxy());
    ShowProxyValues();
    ApplyEditState();
}

// Brings the widgets in line with m_editingProxy and m_showLocalRedu. It changes no values, so
// call it after each change of the flag.
void Tfm_SvrAccessStatus::ApplyEditState()
{
    for (QLineEdit *edit : {Edit_ProxySvrAddress, Edit_ProxyUserName, Edit_ProxyPassword}) {
        edit->setReadOnly(!m_editingProxy);
        QPalette colours = edit->palette();
        // The colour is taken from the dialog's palette and not the field's own, whose Base is
        // overwritten here; otherwise the normal background could not be found again when editing
        // starts.
        colours.setColor(QPalette::Base, palette().color(m_editingProxy ? QPalette::Base : QPalette::ToolTipBase));
        edit->setPalette(colours);
    }
    // One button both opens and saves the edit, so its caption has to follow the flag that
    // Btn_ChangeProxyParamClick tests.
    Btn_ChangeProxyParam->setText(m_editingProxy ? QStringLiteral("保存代理服务参数") : QStringLiteral("修改代理服务参数"));
    Btn_ChangeProxyParamCancel->setEnabled(m_editingProxy);
    GroupBox_LocalRedu->setVisible(m_showLocalRedu);
}

// Runs on each timer tick and after a semi-offline switch. The five states are read once into
// locals, so the status panels and the request target are worked out from the same values.
void Tfm_SvrAccessStatus::RefreshStatus()
{
    Tdm_RemoteSvr &remote = *m_services.remote;
    const bool mainCan = remote.MainSvrCanAccess();
    const bool mainOn = remote.MainSvrEnabled();
    const bool reduCan = remote.ReduSvrCanAccess();
    const bool reduOn = remote.ReduSvrEnabled();
    const bool adapter = remote.ReduSvrIsAdapter();
    paint(Panel_MainSvrStatus, ServerStatusText(mainCan, mainOn), mainCan);
    paint(Panel_ReduSvrStatus, ServerStatusText(reduCan, reduOn), reduCan);
    // Cleared when there is no takeover, so an earlier "已接管" does not linger.
    Panel_AdapterStatus->setText(adapter ? QStringLiteral("已接管") : QString());
    Panel_MainHearbeatMSec->setText(QString::number(remote.LastMainHeartbeatMSec()));
    Panel_ReduHearbeatMSec->setText(QString::number(remote.LastReduHeartbeatMSec()));
    bool green = true;
    const QString target = RequestTarget(mainCan, mainOn, reduCan, reduOn, adapter, green);
    paint(Panel_RequestToSvr, target, green);

    Label_UploadWaitCount->setText(QString::number(m_services.sources->UploadWaitCount()));
    // The rest feeds the hidden group, so the stamps and the waiting calls are not looked up when
    // nobody can see them.
    if (!m_showLocalRedu)
        return;
    Label_LastAllSync->setText(TimeStampText(m_services.sources->SysInfo(QStringLiteral("DASTimeStamp"))));
    Label_LastIncrSync->setText(TimeStampText(m_services.sources->SysInfo(QStringLiteral("DISTimeStamp"))));
    const bool halfOffline = remote.LocalReduStatus() == 1;
    // The colour is turned round here: semi-offline work is the exceptional state, so on is red
    // and off is green.
    paint(Label_HalfOfflineStatus, halfOffline ? QStringLiteral("已开启") : QStringLiteral("未开启"), !halfOffline);
    Btn_HalfOffline->setText(halfOffline ? QStringLiteral("关闭半脱机") : QStringLiteral("开启半脱机"));
    // Without a semi-offline service the count is 0. A negative count is shown as 0 in green,
    // while 3 is shown as 3 in red.
    const int waiting = m_services.semiOffline ? m_services.semiOffline->WaitCallCount() : 0;
    paint(Label_WaitCallNumber, QString::number(std::max(waiting, 0)), waiting <= 0);
}

// The first click opens the fields and the second saves them. The flag is flipped only after the
// setters have run, and ApplyEditState needs the new value. After a save the fields are filled
// again from the remote module, so they show what it holds and not what was typed.
void Tfm_SvrAccessStatus::Btn_ChangeProxyParamClick()
{
    if (m_editingProxy) {
        Tdm_RemoteSvr &remote = *m_services.remote;
        remote.SetProxy(Edit_ProxySvrAddress->text());
        remote.SetProxyUserName(Edit_ProxyUserName->text());
        remote.SetProxyPassword(Edit_ProxyPassword->text());
    }
    m_editingProxy = !m_editingProxy;
    ApplyEditState();
    if (m_editingProxy)
        Edit_ProxySvrAddress->setFocus();
    else
        ShowProxyValues();
}

// Nothing was written during the edit, so dropping the flag and reloading the stored values undoes
// it completely.
void Tfm_SvrAccessStatus::Btn_ChangeProxyParamCancelClick()
{
    m_editingProxy = false;
    ShowProxyValues();
    ApplyEditState();
}

// Asks first, then rebuilds on a worker while ShowWait holds the GUI thread. The user may stop
// waiting, but that does not stop the worker, which stays in m_rebuild for the next click or the
// destructor to join.
void Tfm_SvrAccessStatus::Btn_RestructClientSvrDataCorrSetClick()
{
    if (MessageService::question(QStringLiteral("确定要重构服务端与客户端对应数据的关系 ?"), QStringLiteral("提示"),
                                 MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes)
        return;
    Tfm_DisposeWaitDlg *wait = m_services.waitDlg;
    // An earlier rebuild that was left running must end first, so that two never overlap and its
    // report is made before the new wait begins.
    if (m_rebuild.joinable())
        m_rebuild.join();
    // The number is taken before the thread starts, so even a rebuild that ends at once has a wait
    // to report to.
    const int waitNo = wait->BeginWait();
    // Captures the pointers and the number but not this, so the worker never touches the dialog's
    // widgets. Exceptions must be caught inside, since one leaving a thread function ends the
    // program; the text goes to the GUI thread through Finish.
    m_rebuild = std::jthread([sources = m_services.sources, wait, waitNo] {
        try {
            sources->RebuildKeyCorr();
            wait->Finish(true, QString(), waitNo);
        } catch (const std::exception &e) {
            wait->Finish(false, QString::fromUtf8(e.what()), waitNo);
        }
    });
    QString errorText;
    const int outcome = wait->ShowWait(QStringLiteral("正在重构服务端与客户端数据对应关系"), errorText, 0, 2, true);
    // A wait ended by the user gets no message, because the rebuild is still running and neither
    // success nor failure is known yet.
    if (outcome == TimedWaitDialog::Failed)
        MessageService::error(errorText, QStringLiteral("提示"), this);
    else if (outcome != TimedWaitDialog::EndedByUser)
        MessageService::information(QStringLiteral("重构服务端与客户端对应数据完成"), QStringLiteral("提示"), this);
}

void Tfm_SvrAccessStatus::Btn_ShowCardOperateResultAffirmDisposeDlgClick()
{
    Guarded([this] {
        m_services.semiOffline->ShowCardResultDisposeDlg(this);
    });
}

// No refresh is asked for here; the sync stamps are read again on the next timer tick.
void Tfm_SvrAccessStatus::Btn_AllDataSyncClick()
{
    Guarded([this] {
        m_services.semiOffline->ShowAllDataSync(this);
    });
}

// Toggles the mode from the status read at the click, not from the button's caption, which may be
// up to a tick old.
void Tfm_SvrAccessStatus::Btn_HalfOfflineClick()
{
    Guarded([this] {
        Tdm_RemoteSvr &remote = *m_services.remote;
        QString text;
        // Any status other than 0 is switched off, without a question or a check; only switching
        // on needs both.
        if (remote.LocalReduStatus() != 0) {
            remote.SetLocalReduStatus(0);
            text = QStringLiteral("关闭半脱机功能");
        } else {
            // The check comes before the question, so the user is not asked about something that
            // is then refused. No result is read, so it can refuse only by an exception, which
            // Guarded shows.
            m_services.semiOffline->CheckCanSwitchOn();
            if (MessageService::question(QStringLiteral("开启半脱机功能后有些操作可能不能在服务器上立即执行，一般只有在不能连接到服务器或访问服务器非常困难时才开启该功能，确定开启该功能吗 ?"),
                                         QStringLiteral("提示"), MessageService::Buttons::YesNo, this)
                != MessageService::Answer::Yes)
                return;
            // Answering no has already left the lambda, so the status, the log and the closing
            // message are all skipped.
            remote.SetLocalReduStatus(1);
            text = QStringLiteral("开启半脱机功能");
        }
        // Logged only after the status was set; a setter that throws leaves no entry.
        m_services.sources->Log(text, 1);
        // Refreshed before the message box opens, so the panel and the button caption behind it
        // already agree with the text.
        RefreshStatus();
        MessageService::information(remote.LocalReduStatus() == 1 ? QStringLiteral("已开启半脱机功能")
                                                                  : QStringLiteral("已关闭半脱机功能"),
                                    QStringLiteral("提示"), this);
    });
}

} // namespace quellix
