#pragma once

#include <functional>

namespace quellix {

class IStartupProgress;

// A home without a shop number (a new home: its database is made at this
// start) is set up before the program's modules are made, because they read
// the shop's number, its account and the server's addresses once: the
// administrator's password, then the shop's account on its chain's server
// (shell/ShopFirstStart.h). The program then starts as on any later day and
// the log-in takes the password just set.
class FirstStart
{
public:
    enum class Outcome { NotNeeded, SetUp, Left };
    FirstStart() = delete;
    // Whether the home has no shop number yet. Needs the main connection.
    static bool Needed();
    // Runs the first start when it is needed. `progress` shows a new
    // database being made; `beforeAsking` runs before the first question
    // (the splash goes). Raises Exception when the modules cannot be made.
    static Outcome Run(IStartupProgress *progress = nullptr, const std::function<void()> &beforeAsking = {});
    // Whether the last Run of this process set the home up, answered true
    // once: the program started over it then offers the mirror's first
    // download, and a later window of the same process does not.
    static bool TakeSetUpThisRun();
    // The same for the download of the shop's details, which the main
    // window runs after the log-in.
    static bool TakeShopDetailsDue();
};

} // namespace quellix
