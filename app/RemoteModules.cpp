#include "RemoteModules.h"

#include "CommonRemoteCallAdapter.h"
#include "UploadServerLink.h"

#include "core/common/Tdm_Common.h"
#include "core/sys/IniFile.h"
#include "core/sys/TDMSys.h"
#include "data_access/Tdm_UploadRecords.h"
#include "remote/RemoteSvrPush.h"
#include "remote/TDM_Basic.h"
#include "remote/Tdm_RemoteSvr.h"
#include "remoteui/Tfm_DisposeWaitDlg.h"
#include "remoteui/Tfm_RemoteCallWaitDlg.h"
#include "remoteui/Tfm_RemoteCallWaitResult.h"
#include "remoteui/TfrmReceiveFromSvrInfo.h"

namespace quellix {

RemoteModules::RemoteModules(TDMSys &sys, Tdm_DAO &dao, Tdm_Common &common, Tdm_UploadRecords &uploads)
    : m_uploads(uploads)
{
    m_remote = std::make_unique<Tdm_RemoteSvr>();
    // The basic service module fetches the shop's details through the
    // remote module's generic call.
    TDMSys *s = &sys;
    m_basic = std::make_unique<TDM_Basic>(sys.ADOConnSQL(), IniFile(sys.GetConfigFileName()), *m_remote,
                                          [s](const QString &text) { s->WriteLog(text); });
    m_push = std::make_unique<RemoteSvrPush>(*m_remote);
    BindEvents(sys, common);
    // The record upload queue sends through the remote module.
    m_uploadServer = std::make_unique<UploadServerLink>(*m_remote, dao, common);
    uploads.SetServer(m_uploadServer.get());
    // The remote module keeps the first wait as its wait interface.
    m_queuedCallWait = std::make_shared<RemoteCallWaitOnFirstUse>();
    m_remote->SetWaitUi(m_queuedCallWait);
    m_callWait = std::make_unique<Tfm_RemoteCallWaitDlg>();
    Tfm_RemoteCallWaitDlg::SetInstance(m_callWait.get());
    m_processingWait = std::make_unique<Tfm_DisposeWaitDlg>();
    Tfm_DisposeWaitDlg::SetInstance(m_processingWait.get());
    m_call = std::make_unique<CommonRemoteCallAdapter>(*m_remote, m_processingWait.get());
}

void RemoteModules::BindEvents(TDMSys &sys, Tdm_Common &common)
{
    TDMSys *s = &sys;
    Tdm_Common *c = &common;
    Tdm_RemoteSvr *r = m_remote.get();
    // Direct connections: the log line is written on the thread that logs;
    // the rest come on the GUI thread.
    QObject::connect(r, &Tdm_RemoteSvr::LogWritten, c, [c](const QString &text) { c->LogText(text); },
                     Qt::DirectConnection);
    // Server addresses the remote module learns are kept in config.ini, so
    // they survive a restart, and kept as announced: the next start does not
    // take their host for one the shop configured.
    QObject::connect(r, &Tdm_RemoteSvr::ShopSvrUrlChanged, s, [s, r] {
        s->AddAnnouncedSvrUrls({r->MainURL1(), r->MainURL2()});
        s->SetShopSvrWSUrl(r->MainURL1());
        s->SetShopSvrWSUrl2(r->MainURL2());
    }, Qt::DirectConnection);
    QObject::connect(r, &Tdm_RemoteSvr::ReduSvrUrlChanged, s, [s, r] {
        s->AddAnnouncedSvrUrls({r->ReduURL1(), r->ReduURL2()});
        s->SetBackUpHostUrl(r->ReduURL1());
        s->SetBackUpHostUrl2(r->ReduURL2());
    }, Qt::DirectConnection);
    // Refusals of background calls are shown later.
    QObject::connect(r, &Tdm_RemoteSvr::UserMessageArrived, c,
                     [c](int kind, const QString &text) { c->PostAsyncMessage(kind, text); }, Qt::DirectConnection);

    // What the servers push: the edition of the last shop notice shown goes
    // back to config.ini, the shop's notices are shown in the modal window
    // of server messages, the extra pay modes go with the request for the
    // basic information as the common module writes them. The handlers of
    // the other modules are bound where those are made.
    RemoteSvrPush *push = m_push.get();
    const QString configFile = sys.GetConfigFileName();
    QObject::connect(push, &RemoteSvrPush::SvrInfoEditionArrived, push, [configFile](int edition) {
        TDMSys::WriteIniValue(configFile, QStringLiteral("Online"), QStringLiteral("SvrInfoEditionNumber"),
                              QString::number(edition));
    });
    QObject::connect(push, &RemoteSvrPush::ShopRelationInfoArrived, push,
                     [](const QStringList &lines) { TfrmReceiveFromSvrInfo::Execute(lines); });
    struct PayModesToSvr : RemoteSvrPush::IClientToSvrData
    {
        Tdm_Common &common;
        explicit PayModesToSvr(Tdm_Common &c) : common(c) {}
        QString ClientToSvrData(int kind) override { return common.ExtraPayModesToXml(kind); }
    };
    push->SetClientToSvrData(std::make_shared<PayModesToSvr>(common));
}

void RemoteModules::Stop()
{
    m_push.reset();
    m_remote.reset();
}

RemoteModules::~RemoteModules()
{
    Stop();
    m_basic.reset();
    m_call.reset();
    if (Tfm_DisposeWaitDlg::Instance() == m_processingWait.get())
        Tfm_DisposeWaitDlg::SetInstance(nullptr);
    m_processingWait.reset();
    if (Tfm_RemoteCallWaitDlg::Instance() == m_callWait.get())
        Tfm_RemoteCallWaitDlg::SetInstance(nullptr);
    m_callWait.reset();
    m_queuedCallWait.reset();
    // The queue is stopped by now; what it still asks finds no server.
    if (m_uploads.Server() == m_uploadServer.get())
        m_uploads.SetServer(nullptr);
    m_uploadServer.reset();
}

} // namespace quellix
