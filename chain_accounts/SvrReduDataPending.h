#pragma once

#include "IMirrorTableDownload.h"

namespace quellix {

// Stands in for the semi-offline mirror until it is built: its table download
// raises "功能尚未提供", so the categories come from what the local copy holds.
class SvrReduDataPending : public IMirrorTableDownload
{
public:
    void DownloadTableSet(int tableSetId) override;
};

} // namespace quellix
