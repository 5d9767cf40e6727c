// The zip and workbook libraries (and the crypto library both bring) stay out
// of every start: the program opens them at the first backup, upgrade
// package or export. This test program is linked as the program is.
#include "core/common/WorkbookLibrary.h"
#include "core/common/ZipLibrary.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <functional>

using namespace quellix;

namespace {

bool loaded(const char *name)
{
    void *handle = dlopen(name, RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

} // namespace

TEST(LoadedLibraries, ZipAndWorkbookLibrariesAreOpenedAtTheirFirstUse)
{
    struct Case
    {
        const char *name;
        std::function<bool()> use;
    } cases[] = {
        {ZipLibraryName(), [] { return Zip().zip_open != nullptr && Zip().zip_close != nullptr; }},
        {WorkbookLibraryName(), [] { return Workbook().workbook_new != nullptr && Workbook().lxw_strerror != nullptr; }},
    };
    for (const Case &c : cases) {
        if (loaded(c.name))
            GTEST_SKIP() << c.name << " was opened by an earlier test of this process; run this test alone";
        EXPECT_TRUE(c.use()) << c.name;
        EXPECT_TRUE(loaded(c.name)) << c.name;
    }
}
