/*
 * Decides by number which functions are offered, from a fixed list of refusals and two switches.
 * The switches are callbacks asked at each call, so a changed setting counts at once; the TDMSys
 * they capture by reference must outlive this object.
 */
#include "TDMBasicDataPurview.h"

#include "core/sys/TDMSys.h"

namespace quellix {

TDMBasicDataPurview::TDMBasicDataPurview(std::function<bool()> onlineVisible, std::function<bool()> newAttendance)
    : m_onlineVisible(std::move(onlineVisible)), m_newAttendance(std::move(newAttendance))
{
}

TDMBasicDataPurview::TDMBasicDataPurview(TDMSys &sys)
    : TDMBasicDataPurview([&sys] { return sys.GetOnLineVisible(); }, [&sys] { return sys.GetCanNewAttendance(); })
{
}

bool TDMBasicDataPurview::IsFunctionAvailable(int functionId) const
{
    switch (functionId) {
    case 312: case 317: case 319: case 329: case 337: case 702: case 703: case 704: case 716:
        return false;
    case 709:
        return m_onlineVisible ? m_onlineVisible() : true;
    // 604 and 606 exclude 608: with the switch on just 608 is offered, with it off or unset just
    // the other two.
    case 604:
    case 606:
        return !(m_newAttendance && m_newAttendance());
    case 608:
        return m_newAttendance && m_newAttendance();
    default:
        return true;
    }
}

bool TDMBasicDataPurview::IsRightOffered(int rightId) const
{
    return rightId == 329 || IsFunctionAvailable(rightId);
}

bool TDMBasicDataPurview::IsFreeFunction(int functionId) { return TDMSys::IsFreeFunction(functionId); }

} // namespace quellix
