#pragma once

#include <memory>

namespace quellix {

class CardPasswordGuard;
class DaoCommonAdapter;
class ExtraRecordLink;
class FingerprintEnroll;
class GiftCatalogue;
class IMemberCardBooking;
class IMemberReminderScreens;
class MemberFormLinks;
class MemberLinks;
class MemberReminderLists;
class MemberSessionLink;
class TDMSys;
class TDMSysWeb;
class TDM_Member;
class TDM_MemberRecords;
class TDM_Model_Member;
class TDM_Model_SysUser;
class TDM_Thread;
class TMemberController;
class Tdm_AccountMgr;
class Tdm_Common;
class Tdm_DAO;
class Tdm_ImageOperate;
class Tdm_RemoteSvr;
class Tdm_UploadRecords;
class TdmSystemWin;
class ICommonRemoteCall;
struct MemberFormServices;

// The members of a run: the member data layer over the member services with
// its session, wrong-password counts and local side (the deposits' database,
// data access object, upload queue and card bookings on the card-account
// client), the member settings and money queries, the member facade, the
// gift catalogue, the pictures, the customer records and screens, the desk's
// reminder lines and counts, and the extra records. Built once the
// card-account client exists; freed before the remote module, the facade and
// screens ahead of the data layer they call.
class MemberModules
{
public:
    struct Neighbours
    {
        TDMSys &sys;
        Tdm_Common &common;
        Tdm_RemoteSvr &remote;
        ICommonRemoteCall &remoteCall;
        TDM_Model_SysUser &sysUser;
        DaoCommonAdapter &daoCommon;
        Tdm_DAO &dao;
        Tdm_UploadRecords &uploads;
        TDMSysWeb &web;
        Tdm_AccountMgr &accounts;
        TDM_Thread &thread;
        FingerprintEnroll &enroll;
        // What the customer screens open of the modules made later.
        MemberFormLinks &formLinks;
        TdmSystemWin &systemWin;
    };
    explicit MemberModules(const Neighbours &n);
    ~MemberModules();
    MemberModules(const MemberModules &) = delete;
    MemberModules &operator=(const MemberModules &) = delete;

    TDM_Member &member() { return *m_member; }
    TMemberController &controller() { return *m_controller; }
    // The reminder screens the desk's lines open.
    IMemberReminderScreens &reminderScreens() { return *m_reminders; }
    // Held shared by the modules that keep it beyond this one.
    const std::shared_ptr<TMemberController> &sharedController() const { return m_controller; }
    GiftCatalogue &gifts() { return *m_gifts; }
    CardPasswordGuard &passwordGuard() { return *m_passwordGuard; }
    Tdm_ImageOperate &images() { return *m_images; }
    MemberReminderLists &reminderLists() { return *m_reminderLists; }
    // What the customer screens are opened with; the card screens hold it too.
    const std::shared_ptr<MemberFormServices> &forms() const { return m_forms; }

private:
    std::unique_ptr<MemberSessionLink> m_session;
    std::unique_ptr<TDM_Member> m_member;
    std::unique_ptr<CardPasswordGuard> m_passwordGuard;
    std::unique_ptr<IMemberCardBooking> m_booking;
    std::unique_ptr<MemberLinks> m_links;
    std::unique_ptr<TDM_Model_Member> m_model;
    std::shared_ptr<TMemberController> m_controller;
    std::unique_ptr<GiftCatalogue> m_gifts;
    std::unique_ptr<Tdm_ImageOperate> m_images;
    std::unique_ptr<TDM_MemberRecords> m_records;
    std::shared_ptr<MemberFormServices> m_forms;
    std::unique_ptr<MemberReminderLists> m_reminderLists;
    std::unique_ptr<IMemberReminderScreens> m_reminders;
    std::unique_ptr<ExtraRecordLink> m_extraRecords;
};

} // namespace quellix
