/*
 * Opens the upload screens from one set of borrowed service pointers: the manual upload directly,
 * the table update through a handler registered as function 612.
 */
#include "UploadForms.h"

#include "TfrmManualUpLoad.h"
#include "TfrmTableUpDateRecord_Upload.h"
#include "core/gui/FunctionRegistry.h"
#include "upload/TDM_Model_TableUpdateRecord.h"
#include "upload/ISaleUploadSession.h"
#include "upload/UpLoadData.h"

#include <memory>

namespace quellix {

void UploadForms::ShowManualUpload(const UploadServices &services, QWidget *parent)
{
    TfrmManualUpLoad::Services s;
    s.uploader = services.uploader;
    s.listing = services.listing;
    s.session = services.session;
    TfrmManualUpLoad::ShowManualUpLoad(s, parent);
}

void UploadForms::Register(FunctionRegistry &systemWin, const UploadServices &services)
{
    // Captures the struct by value, so the caller's copy may go, but the objects it points to must
    // outlive the registration.
    systemWin.RegisterFunction(612, [services](FunctionCall &call) {
        auto module = services.listing->MakeBusinessDayUpdateRecords();
        module->SetLog([session = services.session](const QString &text) { session->Log(text); });
        // Ownership passes to the screen here; module is empty afterwards, so its log must be set
        // first.
        TfrmTableUpDateRecord_Upload::ShowTableUpload(std::move(module), call.parent);
        return true;
    });
}

} // namespace quellix
