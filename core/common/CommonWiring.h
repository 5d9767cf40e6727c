#pragma once

#include <QString>

#include <functional>

namespace quellix {

class TDMSys;
class Tdm_Common;

// What start-up calls to join the common services module (built over the
// system module's services) and the system module: the main connection and
// the database file, and the common module's services TDMSys asks for (run
// parameters, extra pay-mode names). Also the steps that close and open every connection
// together and compact the database under the database lock.
class CommonWiring
{
public:
    CommonWiring() = delete;

    // Sets the main connection, the database file and password, attaches the
    // common module to the system module; loads the extra pay modes.
    static void wireCommonToSys(TDMSys &sys, Tdm_Common &common);
    // TDMSys's main connection and every connection listed in the common module.
    static void CloseConnections(TDMSys &sys, Tdm_Common &common);
    static void OpenConnections(TDMSys &sys, Tdm_Common &common);
    // VACUUM with every connection of this thread closed, under the database
    // lock so no worker writes meanwhile; false with the file unchanged when
    // it could not be compacted, `why` then saying why in the program's words
    // when more than "it failed" is known. `offThread` runs the VACUUM and
    // waits for it (a wait window that paints); without one it runs here.
    // The connections are open again afterwards.
    static bool CompactDatabase(TDMSys &sys, Tdm_Common &common, QString *why = nullptr,
                                const std::function<void(const std::function<void()> &work)> &offThread = {});
};

} // namespace quellix
