#pragma once

namespace quellix {

// The sale-data upload queue as the cashier writes to it: a settled or
// voided bill listed for the next upload pass with its pay-time details and
// package contents, and the purge of old uploaded rows. The upload folder
// implements it; the cashier never reaches the upload screens' folder.
class ISaleUploadQueue
{
public:
    virtual ~ISaleUploadQueue() = default;

    // 0 nothing, 1 list the bill with its payment lines, lines and serving
    // employees, 2 list and start a background pass.
    virtual bool QueueSaleBill(int shopId, int billId, int mode) = 0;
    // Lists the bill row again when it changed (or was voided) after its upload.
    virtual bool RequeueSaleBill(int shopId, int billId, int mode) = 0;
    virtual void QueuePayItemTimeDetails(int billId) = 0;
    virtual void QueuePackageInnerItems(int shopId, int billId) = 0;
    // Keeps the newest uploaded rows; waiting rows stay.
    virtual bool PurgeUploaded() = 0;
};

} // namespace quellix
