#pragma once

namespace quellix {

// The rights the member settings module asks about: the logged-in user's on
// a function number, and a given user's. Start-up implements it over the
// system module.
class IMemberRights
{
public:
    virtual ~IMemberRights() = default;

    virtual int Purview(int functionId) = 0;
    virtual int UserPurview(int functionId, int userId) = 0;
};

} // namespace quellix
