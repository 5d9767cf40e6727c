#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <optional>

#include <functional>
#include "core/tools/Hook.h"

class QButtonGroup;
class QLabel;
class QStackedWidget;
class QToolButton;

namespace quellix {

class TDMSys;
class TDMBasicDataPurview;
class TDM_Thread;
class TdmSystemWin;
class TFram_Desk;
struct DeskServices;
struct ShellServices;

// The working surface of the main window: section buttons, one page of
// function icons and one page of report links per section, the tool bar of
// everyday actions, the desk, the shop's WeChat QR code and a status line.
// Every icon and link carries its function number and runs through the
// dispatcher, which shows only what this installation offers.
class TfrmNavigation2015 : public QWidget
{
    Q_OBJECT

public:
    TfrmNavigation2015(TDMSys &sys, TdmSystemWin &systemWin, ShellServices &services, TDM_Thread &thread,
                       DeskServices &desk, QWidget *parent = nullptr);

    // The function number and caption of every report link of the report
    // pages, in page order.
    static QList<QPair<int, QString>> ReportLinks();

    void RefreshView();
    void ShowStatusTexts();
    void ShowSection(int index);
    void ShowAttendanceControls();
    void LoadShopQRCode();
    void ShowShopQRCode();
    void RzSP_TimeGetDateTime();

    // Tool bar actions.
    void btn_MyDeskClick();
    void btn_ReLoginClick();
    void btn_SendEMailClick();
    void btn_UpdateClick();
    void rzrlblShopIDClick();
    void RunAndShow(int functionId);

    bool ShowOldOpenBill = true;
    int CurrentSection() const { return m_section; }
    int FunctionPage() const;
    int ReportPage() const;
    // The icon or link of a function on a page (null when the page has none).
    QWidget *FunctionControl(int page, int functionId) const;
    TFram_Desk *Desk() const { return Fram_Desk1; }

    // What a good re-login makes the main window do (identity, tool bar).
    Hook<void()> OnReLoggedIn{"TfrmNavigation2015::OnReLoggedIn"};
    // The QR code's bytes once downloaded (the system module's stream).

    QWidget *rztlbr_Tool = nullptr;
    QToolButton *btn_MyDesk = nullptr, *btn_LockScr = nullptr, *btn_ReLogin = nullptr, *btn_ModifyPsw = nullptr,
                *btn_SendEMail = nullptr, *btn_SaleStatus = nullptr, *btn_OnLine = nullptr, *btn_WXOnLine = nullptr,
                *btn_ZVSCOnline = nullptr, *btn_LorvantSC = nullptr, *btn_UpLoad = nullptr, *btn_Update = nullptr,
                *btn_Help = nullptr, *btn_OPNavigation = nullptr;
    QList<QToolButton *> SectionButtons;
    QWidget *pnl_LOGO = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *rzrlblShopID = nullptr;
    QLabel *imgShopQRCode = nullptr;
    QStackedWidget *RzPageControl1 = nullptr;
    QStackedWidget *RzPageControl2 = nullptr;
    QLabel *RzSP_Company = nullptr, *RzSP_User = nullptr, *RzSP_Time = nullptr, *RzSP_TechnicCompany = nullptr;
    QToolButton *RzGS_Exit = nullptr;
    TFram_Desk *Fram_Desk1 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A status text as long as its place allows, the whole of it as the tip.
    void showWhole(QLabel *label, const QString &text);
    void fitText(QLabel *label);
    // The page, its icons or links made on first use.
    QWidget *functionPage(int page) const;
    QWidget *reportPage(int page) const;
    QToolButton *toolButton(const QString &caption, const QString &objectName);
    // Shows the attendance icons of the method read at the last log-in.
    void applyAttendance(QWidget *financePage) const;

    TDMSys &m_sys;
    TdmSystemWin &m_systemWin;
    ShellServices &m_services;
    TDM_Thread &m_thread;
    DeskServices &m_desk;
    QButtonGroup *m_sections = nullptr;
    int m_section = 5;
    // The attendance method read at the last log-in: the finance page is
    // made when first shown and takes it then; unset before any log-in.
    std::optional<bool> m_newAttendance;
};

} // namespace quellix
