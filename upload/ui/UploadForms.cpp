#include "UploadForms.h"

#include "TfrmManualUpLoad.h"
#include "TfrmTableUpDateRecord_Upload.h"
#include "shell/ShellServices.h"
#include "core/gui/FunctionRegistry.h"
#include "upload/TDM_Model_TableUpdateRecord.h"

#include <memory>

namespace quellix {

void UploadForms::Register(FunctionRegistry &systemWin, ShellServices &shell, const UploadServices &services)
{
    shell.ShowManualUpload = [services](QWidget *parent) {
        TfrmManualUpLoad::Services s;
        s.uploader = services.uploader;
        s.listing = services.listing;
        s.shopId = services.shopId;
        s.mayRelist = services.mayRelist;
        TfrmManualUpLoad::ShowManualUpLoad(s, parent);
    };
    systemWin.RegisterFunction(612, [services](FunctionCall &call) {
        auto module = std::make_unique<TDM_Model_TableUpdateRecord>(
            services.settings, *services.queue, QStringLiteral("Business_Day"),
            false);
        module->SetLog(services.log);
        TfrmTableUpDateRecord_Upload::ShowTableUpload(std::move(module), call.parent);
        return true;
    });
}

} // namespace quellix
