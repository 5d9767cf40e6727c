#pragma once

namespace quellix {

class TDMSys;
class Tdm_Common;

// What start-up calls to join the common services module and the system
// module: the relays of the common module go to TDMSys, and the hooks TDMSys
// keeps for the common module (run parameters, extra pay-mode names) go to
// the common module. Also the steps that close and open every connection
// together and compact the database under the database lock.
class CommonWiring
{
public:
    CommonWiring() = delete;

    // Sets the main connection, the database file and password, and both
    // directions of callbacks; loads the extra pay modes.
    static void wireCommonToSys(TDMSys &sys, Tdm_Common &common);
    // TDMSys's main connection and every connection listed in the common module.
    static void CloseConnections(TDMSys &sys, Tdm_Common &common);
    static void OpenConnections(TDMSys &sys, Tdm_Common &common);
    // VACUUM with every connection of this thread closed, under the database
    // lock so no worker writes meanwhile; false with the file unchanged when
    // it could not be compacted. The connections are open again afterwards.
    static bool CompactDatabase(TDMSys &sys, Tdm_Common &common);
};

} // namespace quellix
