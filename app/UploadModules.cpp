#include "UploadModules.h"

#include "MirrorSemiOfflineControl.h"
#include "SaleUploadSession.h"
#include "ServerStatusSources.h"

#include "core/sys/TDMSys.h"
#include "data_access/Tdm_UploadRecords.h"
#include "remoteui/RemoteUiFunctions.h"
#include "remoteui/Tfm_SvrAccessStatus.h"
#include "shell/TdmSystemWin.h"
#include "upload/SaleDataUploader.h"
#include "upload/UpLoadData.h"

namespace quellix {

UploadModules::UploadModules(TDMSys &sys, Tdm_Common &common, Tdm_UploadRecords &uploads, Tdm_DAO &dao,
                             Tdm_RemoteSvr &remote, Tdm_SvrReduData &mirror, Tfm_DisposeWaitDlg &wait,
                             const std::unique_ptr<CardResultPrompter> &cardResults, TdmSystemWin &systemWin)
{
    m_listing = std::make_unique<UpLoadData>(sys.ADOConnSQL().settings(), uploads);
    m_session = std::make_unique<SaleUploadSession>(sys, common);
    SaleDataUploader::Context upload;
    upload.settings = sys.ADOConnSQL().settings();
    upload.session = m_session.get();
    m_uploader = std::make_unique<SaleDataUploader>(upload);
    // A settlement lists its bill for upload inside its transaction: the
    // pass starts once the window's thread is back in its loop, after the
    // commit, so it never reads the list before the bill's rows are in it.
    m_uploadStarts = std::make_unique<QObject>();
    m_listing->SetStartBackgroundUpload([u = m_uploader.get(), starts = m_uploadStarts.get()] {
        QMetaObject::invokeMethod(starts, [u] { u->StartBackgroundUpload(); }, Qt::QueuedConnection);
    });
    m_screens.uploader = m_uploader.get();
    m_screens.listing = m_listing.get();
    m_screens.session = m_session.get();
    UploadForms::Register(systemWin, m_screens);

    // The server status screen (902).
    m_semiOffline = std::make_unique<MirrorSemiOfflineControl>(mirror, cardResults);
    m_statusSources = std::make_unique<ServerStatusSources>(uploads, dao, common, sys.ADOConnSQL().settings().databaseFile);
    Tfm_SvrAccessStatus::Services status;
    status.remote = &remote;
    status.semiOffline = m_semiOffline.get();
    status.waitDlg = &wait;
    status.sources = m_statusSources.get();
    RemoteUiFunctions::RegisterStatusScreen(systemWin, status);
}

UploadModules::~UploadModules()
{
    m_uploadStarts.reset();
    m_uploader.reset();
    m_listing.reset();
    m_semiOffline.reset();
}

} // namespace quellix
