#pragma once

namespace quellix {

class TDMSys;
class RemoteSvrPush;
class Tdm_Common;

// The steps of start-up whose modules are not built yet, kept at their
// places so each later module replaces its line: the background workers
// and the handler of pushed card-operation results that the back-calculation
// owns. None of them does anything yet.
class StartUpPending
{
public:
    StartUpPending() = delete;
    static void CreateDataModules(TDMSys &sys);        // the modules of the fixed order not built yet
    static void WireAndStart(TDMSys &sys);             // their callbacks, upload, workers
    // The handlers of what the servers push that belong to modules not
    // built yet: the card-operation check raises "功能尚未提供" (the log
    // shows it).
    static void WirePushSlots(RemoteSvrPush &push, Tdm_Common &common);
};

} // namespace quellix
