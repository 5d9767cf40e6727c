#pragma once

namespace quellix {

class TDMSys;
class Tdm_RemoteSvr;

// The steps of start-up whose modules are not built yet, kept at their
// places so each later module replaces its line: the semi-offline mirror,
// the member, card, sale, stock and staff modules, the device modules (the
// visual card, the card device, the customer display), SMS, upload, the
// background workers and the remote module's event slots those modules
// handle. None of them does anything yet.
class StartUpPending
{
public:
    StartUpPending() = delete;
    static void CreateDataModules(TDMSys &sys);        // the modules of the fixed order not built yet
    static void OpenDevices(TDMSys &sys);              // visual card, card device
    static void WireAndStart(TDMSys &sys);             // their callbacks, upload, workers
    // The remote module's slots that the messages and notifications module
    // handles: the server's messages, the card-operation results and the
    // to-shop notifications each raise "功能尚未提供" (a heartbeat error the
    // log shows). The request for card-operation results stays off, so the
    // server sends none that nobody could take.
    static void WireRemoteSlots(Tdm_RemoteSvr &remote);
};

} // namespace quellix
