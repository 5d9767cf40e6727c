#pragma once

#include <functional>

namespace quellix {

class TDMSys;

// Which function numbers this installation offers at all, decided from the
// configuration alone (never from the user), and which run without a right
// row. Menus, navigation controls and the rights grid show only what is
// available; the user's right is tested separately at every run.
class TDMBasicDataPurview
{
public:
    // `onlineVisible` and `newAttendance` answer the option string's
    // OnLineVisible switch and settings row 917; start-up wires them to TDMSys.
    TDMBasicDataPurview(std::function<bool()> onlineVisible, std::function<bool()> newAttendance);
    explicit TDMBasicDataPurview(TDMSys &sys);

    bool IsFunctionAvailable(int functionId) const;
    // Whether the rights grid offers the right: an available function, or a
    // number never offered as a function whose right still guards an
    // operation (329: the members' extra-record categories).
    bool IsRightOffered(int rightId) const;
    static bool IsFreeFunction(int functionId);

private:
    std::function<bool()> m_onlineVisible;
    std::function<bool()> m_newAttendance;
};

} // namespace quellix
