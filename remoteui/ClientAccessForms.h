#pragma once

#include "CloudBackupServices.h"
#include "TfrmOnlinePage.h"
#include "core/gui/FunctionRegistry.h"

#include <functional>

namespace quellix {

// The openers of the client-access functions: the four web pages (709,
// 719, 721, 722) and the download of a cloud backup (724). The numbers are
// declared by their folders; start-up hands each opener to the dispatcher.
class ClientAccessForms
{
public:
    ClientAccessForms() = delete;

    using RegisterOpener = std::function<void(int functionId, FunctionEntry::Opener opener)>;
    static void Register(const RegisterOpener &registerOpener, const CloudBackupServices &cloud,
                         const OnlinePageServices &pages);
};

} // namespace quellix
