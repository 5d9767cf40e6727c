// The zip and workbook libraries (and the crypto library both bring) stay out
// of every start: the program opens them at the first backup, upgrade
// package or export; the chart window's module at the first chart. This
// test program is linked as the program is.
#include "core/common/WorkbookLibrary.h"
#include "core/common/ZipLibrary.h"
#include "reports/turnover/ui/ChartWindow.h"
#include "tests/testmain/FormDriving.h"

#include <QDialog>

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

// Qt Charts (with Qt OpenGL and OpenGL Widgets) is in no start: the chart
// window's module brings it at the first chart.
TEST(LoadedLibraries, QtChartsComesWithTheFirstChart)
{
    if (loaded("libquellix_charts.so"))
        GTEST_SKIP() << "the chart module was loaded by an earlier test of this process; run this test alone";
    EXPECT_FALSE(loaded("libQt6Charts.so.6"));
    EXPECT_FALSE(loaded("libQt6OpenGLWidgets.so.6"));
    ChartSource source;
    source.fields = {{QStringLiteral("vhrItemName"), QStringLiteral("项目"), false, true},
                     {QStringLiteral("decTurnoverMoney"), QStringLiteral("业绩"), true, true}};
    QString title;
    int series = -1;
    quellix::test::onNextModal<QDialog>([&](QDialog *window) {
        title = window->windowTitle();
        series = int(window->findChildren<QWidget *>(QStringLiteral("Fram_DrawChart")).size());
        window->reject();
    });
    ChartWindow::Execute(source, QStringLiteral("vhrItemName"), QString(),
                         {{QStringLiteral("业绩"), QStringLiteral("decTurnoverMoney")}}, 1, QStringLiteral("业绩图"));
    EXPECT_EQ(title, QStringLiteral("统计图"));
    EXPECT_EQ(series, 1);
    EXPECT_TRUE(loaded("libQt6Charts.so.6"));
}
