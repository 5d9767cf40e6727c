#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QToolButton;

namespace quellix {

class TDMSys;
class TDMBasicDataPurview;
class TDM_Thread;
class TDM_DeskFunctions;
class TdmSystemWin;
struct DeskServices;

// The desk at the right of the navigation page: the information board
// ("信息台") with the reminder counts the background worker gathers and the
// server links, and the user's own work desk ("我的工作台"), the functions
// he put there.
class TFram_Desk : public QWidget
{
    Q_OBJECT

public:
    // Desk codes of the board's items.
    enum DeskCode {
        dcBirthday = 0, dcCustomerRemind = 1, dcBalance = 2, dcTimes = 3, dcNoSale = 4, dcRanking = 5,
        dcServerInfo = 6, dcServerStatus = 7, dcStockAlert = 8, dcCredit = 9, dcTodaySMS = 10
    };

    TFram_Desk(TDMSys &sys, TDMBasicDataPurview &purview, TDM_DeskFunctions &functions, TdmSystemWin &systemWin, TDM_Thread &thread,
               DeskServices &services, QWidget *parent = nullptr);
    ~TFram_Desk() override;

    // Fills the board and starts its timer, in the given colour scheme: the
    // log-in asks for its own, and a style sheet set twice polishes every
    // child twice.
    void Init(int scheme = 0);
    void ApplyVisibility();
    void LoadMyDesk();
    void SetColorScheme(int scheme);
    void RefreshServerInfo();
    void UpdateItemCount(int deskCode);
    void RefreshCounts();
    QListWidgetItem *FindItem(int deskCode) const;
    void ItemClick(int deskCode);
    void sbtn_DeskSetClick();
    void tmrLoadDataTimer();

    bool Initialised() const { return m_initialised; }
    int ColorScheme() const { return m_scheme; }
    // The desk settings dialog: 1 when the desk changed (tests replace it).
    std::function<int(QWidget *parent)> ShowDeskSet;

    QListWidget *rzgrp_Info = nullptr;
    QListWidget *rzgrp_MyDesk = nullptr;
    QLabel *lblInfo = nullptr;
    QLabel *lblMyDesk = nullptr;
    QToolButton *sbtn_DeskSet = nullptr;
    QTimer tmrLoadData;

private:
    TDMSys &m_sys;
    TDM_DeskFunctions &m_functions;
    TDMBasicDataPurview &m_purview;
    TdmSystemWin &m_systemWin;
    TDM_Thread &m_thread;
    DeskServices &m_services;
    bool m_initialised = false;
    int m_scheme = 0;
};

} // namespace quellix
