#pragma once

#include <QString>

namespace quellix {

// The chain server's fingerprint template operations: member templates are
// kept there as well as locally, and the local copy is brought in line from
// there. Start-up implements it over the remote module; tests record it.
class IEnrollRemote
{
public:
    virtual ~IEnrollRemote() = default;

    // The server's id of the saved template.
    virtual int EnrollSave(int enrollId, int type, int ownerId, const QString &templ, const QString &image) = 0;
    virtual void FreeIdentityEnroll(int type, int ownerId) = 0;
    virtual void FreeSpecifyEnroll(int type, int enrollId) = 0;
    virtual void UpdateEnrollIdentity(int type, int enrollId, int ownerId) = 0;
    // Record set of intEnrollID, intCheckWord, intOrder of the kind.
    virtual QString GetEnrollCheckWordSet(int type) = 0;
    // A root with Type, IdentityID and EnrollData (Base64).
    virtual QString EnrollLoad(int enrollId) = 0;
};

} // namespace quellix
