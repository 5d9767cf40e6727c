#pragma once

#include "core/sys/DbSettings.h"

#include <QString>

#include <functional>

namespace quellix {

class IUploadQueue;
class SaleDataUploader;
class FunctionRegistry;
class UpLoadData;
struct ShellServices;

// What the upload screens use, handed in by start-up.
struct UploadServices
{
    SaleDataUploader *uploader = nullptr;
    UpLoadData *listing = nullptr;
    IUploadQueue *queue = nullptr;
    DbSettings settings;
    std::function<int()> shopId;
    std::function<bool()> mayRelist;
    std::function<void(const QString &)> log;
};

// Gives start-up the openers of the upload screens: the sale-data upload of
// the close dialog (the shell's ShowManualUpload slot) and function 612, the
// table-update screen for the daily business figures.
class UploadForms
{
public:
    UploadForms() = delete;
    static void Register(FunctionRegistry &systemWin, ShellServices &shell, const UploadServices &services);
};

} // namespace quellix
