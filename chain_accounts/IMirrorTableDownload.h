#pragma once

namespace quellix {

// The semi-offline mirror's blocking download of one of its table sets from
// the server (set 69: the extra-account categories), as the card-account
// client asks for it. Runs on the caller's (worker) thread; raises on failure.
class IMirrorTableDownload
{
public:
    virtual ~IMirrorTableDownload() = default;
    virtual void DownloadTableSet(int tableSetId) = 0;
};

} // namespace quellix
