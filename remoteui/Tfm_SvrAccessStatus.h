#pragma once

#include "IServerStatusSources.h"

#include <QDialog>
#include <QTimer>

#include <functional>
#include <thread>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quellix {

class ISemiOfflineControl;
class Tdm_RemoteSvr;
class Tfm_DisposeWaitDlg;

// " 服务端访问状态": how this workstation reaches the main and the backup
// server (refreshed every second), the switches that keep it off either and
// its proxy, the length of the record upload queue, the rebuild of the key
// map, the card-result dialog and, when asked for, the semi-offline mode.
class Tfm_SvrAccessStatus : public QDialog
{
    Q_OBJECT

public:
    struct Services
    {
        Tdm_RemoteSvr *remote = nullptr;
        ISemiOfflineControl *semiOffline = nullptr;
        Tfm_DisposeWaitDlg *waitDlg = nullptr;
        // The upload queue's length, the sync stamps, the key-map rebuild, the log.
        IServerStatusSources *sources = nullptr;
    };

    Tfm_SvrAccessStatus(Services services, bool showLocalRedu, QWidget *parent = nullptr);
    ~Tfm_SvrAccessStatus() override;

    // Creates the screen, shows it modally and frees it.
    static void ShowSvrAccessStatus(const Services &services, bool showLocalRedu, QWidget *parent = nullptr);

    // Where requests go for the given state, with its colour (true green).
    static QString RequestTarget(bool mainCanAccess, bool mainEnabled, bool reduCanAccess, bool reduEnabled,
                                 bool reduIsAdapter, bool &green);
    static QString ServerStatusText(bool canAccess, bool enabled);
    static QString TimeStampText(const QString &value);

    void RefreshStatus();
    void Btn_ChangeProxyParamClick();
    void Btn_ChangeProxyParamCancelClick();
    void Btn_RestructClientSvrDataCorrSetClick();
    void Btn_ShowCardOperateResultAffirmDisposeDlgClick();
    void Btn_AllDataSyncClick();
    void Btn_HalfOfflineClick();
    bool EditingProxy() const { return m_editingProxy; }

    QLabel *Panel_MainSvrStatus;
    QLabel *Panel_ReduSvrStatus;
    QLabel *Panel_AdapterStatus;
    QLabel *Panel_MainHearbeatMSec;
    QLabel *Panel_ReduHearbeatMSec;
    QLabel *Panel_RequestToSvr;
    QCheckBox *CheckBox_NonConnMainSvr;
    QCheckBox *CheckBox_NonConnReduSvr;
    QCheckBox *CheckBox_UseProxySvr;
    QLineEdit *Edit_ProxySvrAddress;
    QLineEdit *Edit_ProxyUserName;
    QLineEdit *Edit_ProxyPassword;
    QPushButton *Btn_ChangeProxyParam;
    QPushButton *Btn_ChangeProxyParamCancel;
    QLabel *Label_UploadWaitCount;
    QPushButton *Btn_RestructClientSvrDataCorrSet;
    QPushButton *Btn_ShowCardOperateResultAffirmDisposeDlg;
    QGroupBox *GroupBox_LocalRedu;
    QLabel *Label_LastAllSync;
    QLabel *Label_LastIncrSync;
    QLabel *Label_HalfOfflineStatus;
    QLabel *Label_WaitCallNumber;
    QPushButton *Btn_AllDataSync;
    QPushButton *Btn_HalfOffline;
    QPushButton *btnClose;
    QTimer Timer_RefreshStatus;

private:
    void LoadControls();
    void ApplyEditState();
    void ShowProxyValues();
    // Runs an action and shows what it raised.
    void Guarded(const std::function<void()> &action);

    Services m_services;
    bool m_showLocalRedu = false;
    bool m_editingProxy = false;
    // The heartbeats' own pace, given back when the screen closes.
    int m_shopHeartbeatMSec = 0;
    std::jthread m_rebuild;
};

} // namespace quellix
