#pragma once

namespace quellix {

class TDMSys;

// The steps of start-up whose modules are not built yet, kept at their
// places so each later module replaces its line: the common services and
// their second connection, the data access object, the semi-offline mirror,
// the member, card, sale, stock and staff modules, the device modules (the
// visual card, the card device, the customer display), SMS, upload,
// background workers, the start of the remote client (it needs the heartbeat
// settings of TDM_Basic) and the recalculation queue. None of them does
// anything yet.
class StartUpPending
{
public:
    StartUpPending() = delete;
    static void CreateCommonModules(TDMSys &sys);      // TDM_Basic, Tdm_Common, Tdm_DAO
    static void CreateDataModules(TDMSys &sys);        // the modules of the fixed order not built yet
    static void OpenDevices(TDMSys &sys);              // visual card, card device
    static void WireAndStart(TDMSys &sys);             // callbacks, remote start, upload, workers
};

} // namespace quellix
