#pragma once

#include "upload/ui/UploadForms.h"

#include <QObject>

#include <memory>

namespace quellix {

class CardResultPrompter;
class MirrorSemiOfflineControl;
class SaleDataUploader;
class SaleUploadSession;
class ServerStatusSources;
class TDMSys;
class Tdm_Common;
class Tdm_DAO;
class Tdm_RemoteSvr;
class Tdm_SvrReduData;
class Tdm_UploadRecords;
class Tfm_DisposeWaitDlg;
class TdmSystemWin;
class UpLoadData;

// The sale-data upload of a run (the listing, the passes and their screens)
// and the server status screen (902) over the record queue and the card data
// mirror; the screens are declared under their function numbers here.
class UploadModules
{
public:
    // The card-result prompt belongs to the back-calculation, which start-up
    // makes later: the status screen looks it up when asked for.
    UploadModules(TDMSys &sys, Tdm_Common &common, Tdm_UploadRecords &uploads, Tdm_DAO &dao, Tdm_RemoteSvr &remote,
                  Tdm_SvrReduData &mirror, Tfm_DisposeWaitDlg &wait,
                  const std::unique_ptr<CardResultPrompter> &cardResults, TdmSystemWin &systemWin);
    // A background pass ends before the listing it reads.
    ~UploadModules();
    UploadModules(const UploadModules &) = delete;
    UploadModules &operator=(const UploadModules &) = delete;

    UpLoadData &listing() { return *m_listing; }
    // What the upload screens are opened with (the shell's manual upload too).
    const UploadServices &screens() const { return m_screens; }

private:
    std::unique_ptr<UpLoadData> m_listing;
    std::unique_ptr<SaleUploadSession> m_session;
    std::unique_ptr<SaleDataUploader> m_uploader;
    // The background passes asked for wait here for the window's loop; they
    // go with it when the uploader goes.
    std::unique_ptr<QObject> m_uploadStarts;
    UploadServices m_screens;
    std::unique_ptr<MirrorSemiOfflineControl> m_semiOffline;
    std::unique_ptr<ServerStatusSources> m_statusSources;
};

} // namespace quellix
