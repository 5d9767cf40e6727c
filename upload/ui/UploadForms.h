#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace quellix {

class SaleDataUploader;
class FunctionRegistry;
class UpLoadData;

// What the upload screens use, handed in by start-up.
struct UploadServices
{
    SaleDataUploader *uploader = nullptr;
    UpLoadData *listing = nullptr;
    std::function<int()> shopId;
    std::function<bool()> mayRelist;
    std::function<void(const QString &)> log;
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
