#pragma once

class QWidget;

namespace quellix {

class ISaleUploadSession;
class SaleDataUploader;
class FunctionRegistry;
class UpLoadData;

// What the upload screens use, handed in by start-up.
struct UploadServices
{
    SaleDataUploader *uploader = nullptr;
    UpLoadData *listing = nullptr;
    // The shop, the right to list bills again, the log.
    ISaleUploadSession *session = nullptr;
};

// The upload screens: the sale-data upload of the close dialog and the
// navigation page, and function 612, the table-update screen for the daily
// business figures.
class UploadForms
{
public:
    UploadForms() = delete;
    static void Register(FunctionRegistry &systemWin, const UploadServices &services);
    static void ShowManualUpload(const UploadServices &services, QWidget *parent);
};

} // namespace quellix
