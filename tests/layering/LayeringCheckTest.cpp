/*
 * Runs CMake as a child process on small trees planted in temporary directories and judges the
 * layering check by its exit code and the fault it prints. One suite runs the check as a script
 * over planted sources and a list of allowed folders; the other configures a planted project that
 * uses the program's CMake helpers. In both, a table row supplies the files, plant() writes them,
 * and runCMake() returns the code and output to compare with the row. Planting has to be finished
 * before CMake starts. Each row has its own directory, so rows share no files.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace quellix::test {

namespace {

// A case's description as a test name: its words run together.
std::string caseName(const char *what)
{
    // GoogleTest takes only letters, digits and underscores in a parameter name and needs it to be
    // unique within the suite. "a layered tree" becomes ALayeredTree; two descriptions that differ
    // only in punctuation or spacing would collide.
    std::string name;
    bool upper = true;
    for (const char *c = what; *c; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) {
            name += upper ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

struct TreeFile
{
    const char *path;
    const char *text;
};

// Writes the files of a planted tree below the directory.
void plant(const QString &root, std::initializer_list<TreeFile> files)
{
    for (const TreeFile &f : files) {
        const QString path = root + QLatin1Char('/') + QString::fromUtf8(f.path);
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        // A failed ASSERT leaves plant() alone, not the test that called it, so the test would go
        // on and run CMake over an incomplete tree.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(f.text);
    }
}

struct CMakeRun
{
    int exitCode = -1;
    QString output;
};

CMakeRun runCMake(const QStringList &arguments, const QString &workDir)
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(QUELLIX_CMAKE_COMMAND), arguments);
    p.waitForFinished(120000);
    // A crash is returned as -1. A case that expects failure would accept that code, so its test
    // also looks for the fault's text in the output.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

// ---------------------------------------------------------------- includes

struct IncludeCase
{
    const char *what;
    // Only a view of the files: the array behind it belongs to the table below, and copying a case
    // does not copy it.
    std::initializer_list<TreeFile> files;
    const char *decls;   // one "folder=allowed,allowed" per line; "widgets:folder" for a WIDGETS one
    bool passes;
    const char *fault;   // a line the check prints when it fails
};

class IncludeCheck : public ::testing::TestWithParam<IncludeCase>
{
};

TEST_P(IncludeCheck, FailsExactlyOnAFaultOfTheTree)
{
    const IncludeCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path() + QStringLiteral("/src");
    plant(root, c.files);
    // A stand-in for Qt's folder of widget headers.
    plant(dir.path(), {{"decls.txt", c.decls}, {"QtWidgets/QWidget", ""}, {"QtWidgets/QDialog", ""}, {"QtWidgets/qwidget.h", ""}});
    // The definitions have to stand before -P, since CMake runs the script with the variables set
    // up to that point.
    const CMakeRun run = runCMake({QStringLiteral("-DROOT=") + root, QStringLiteral("-DDECLS=") + dir.path() + QStringLiteral("/decls.txt"),
                              QStringLiteral("-DWIDGET_HEADERS=") + dir.path() + QStringLiteral("/QtWidgets"),
                              QStringLiteral("-P"), QStringLiteral(QUELLIX_CMAKE_DIR "/CheckLayering.cmake")},
                             dir.path());
    EXPECT_EQ(run.exitCode == 0, c.passes) << c.what << "\n" << run.output.toStdString();
    // CMake wraps long messages, so a fault may be broken over several lines; simplified() turns
    // each run of white space into one space. The expected text must therefore be written with
    // single spaces.
    if (!c.passes)
        EXPECT_TRUE(run.output.simplified().contains(QString::fromUtf8(c.fault))) << c.what << "\n" << run.output.toStdString();
}

// Cycles are found in the declared folders, not only in the includes: in the case of three folders
// c.h and m.h are empty, yet cards -> commission -> sale is reported. Its last link comes from
// sale/ui, whose declared folders count for sale as well. In the layered tree "b.h" and "desk/d.h"
// pass because they name no other top folder.
const IncludeCase kIncludeCases[] = {
    {"a layered tree",
     {{"core/a.h", "#pragma once\n"}, {"sale/b.cpp", "#include \"core/a.h\"\n#include \"b.h\"\n"},
      {"shell/w.cpp", "#include \"core/a.h\"\n#include \"desk/d.h\"\n"}, {"shell/desk/d.h", "#include \"core/a.h\"\n"}},
     "core=\nsale=core\nshell=core\n", true, ""},
    {"an include of a folder the CMakeLists does not name",
     {{"core/a.h", ""}, {"stock/s.h", ""}, {"sale/b.cpp", "#include \"core/a.h\"\n  #  include \"stock/s.h\"\n"}},
     "core=\nstock=core\nsale=core\n", false,
     "sale/b.cpp: includes stock/, which sale/CMakeLists.txt does not name in FOLDERS"},
    {"a planted cycle between two folders",
     {{"core/a.h", ""}, {"sale/b.cpp", "#include \"shell/w.h\"\n"}, {"shell/w.h", "#include \"sale/b.h\"\n"}},
     "core=\nsale=core,shell\nshell=core,sale\n", false, "cycle between folders: sale -> shell -> sale"},
    {"a cycle through three folders, one link from a subfolder of its own",
     {{"core/a.h", ""}, {"cards/c.h", ""}, {"commission/m.h", ""}, {"sale/ui/f.cpp", "#include \"cards/c.h\"\n"}},
     "core=\ncards=core,commission\ncommission=core,sale\nsale=core\nsale/ui=core,cards\n", false,
     "cycle between folders: cards -> commission -> sale -> cards"},
    {"a subfolder that declares its own FOLDERS is held to them, not its parent's",
     {{"core/a.h", ""}, {"stock/s.h", ""}, {"sale/ui/f.cpp", "#include \"stock/s.h\"\n"}},
     "core=\nstock=core\nsale=core,stock\nsale/ui=core\n", false,
     "sale/ui/f.cpp: includes stock/, which sale/ui/CMakeLists.txt does not name in FOLDERS"},
    {"a file outside every declaring folder",
     {{"core/a.h", ""}, {"stock/s.cpp", "#include \"core/a.h\"\n"}, {"stock/ui/f.cpp", ""}},
     "core=\nstock/ui=core\n", false, "stock/s.cpp: its folder declares no FOLDERS"},
    {"a data folder that includes a widget header",
     {{"core/a.h", ""}, {"sale/b.cpp", "#include <QString>\n#include <QDialog>\n"}},
     "core=\nsale=core\n", false, "sale/b.cpp: includes the widget header <QDialog>, but sale/ is no WIDGETS library"},
    {"a widget folder that includes widget headers while its data folder includes Qt's other headers",
     {{"core/a.h", ""}, {"sale/b.cpp", "#include <QString>\n#include <QSqlQuery>\n"},
      {"sale/ui/f.cpp", "#include <QWidget>\n#include <QtWidgets/QDialog>\n"}},
     "core=\nsale=core\nsale/ui=core\nwidgets:sale/ui\n", true, ""},
    {"FOLDERS naming a folder the program does not have",
     {{"core/a.h", ""}, {"sale/b.cpp", ""}},
     "core=\nsale=core,stok\n", false, "sale/CMakeLists.txt: FOLDERS names stok, which is no folder of the program"},
};

INSTANTIATE_TEST_SUITE_P(Trees, IncludeCheck, ::testing::ValuesIn(kIncludeCases),
                         [](const auto &info) { return caseName(info.param.what); });

// ----------------------------------------------------------------- widgets

struct WidgetCase
{
    const char *what;
    const char *libraries;  // quellix_library calls of the planted project
    bool passes;
    const char *fault;
};

class WidgetCheck : public ::testing::TestWithParam<WidgetCase>
{
};

// A project of interface libraries over a stand-in Qt6::Widgets, configured
// with the program's own helpers.
TEST_P(WidgetCheck, OnlyWidgetLibrariesReachQtWidgets)
{
    const WidgetCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray project = QByteArray("cmake_minimum_required(VERSION 3.25)\nproject(Planted LANGUAGES NONE)\n"
                                          "add_library(Qt6::Widgets INTERFACE IMPORTED)\n"
                                          "include(" QUELLIX_CMAKE_DIR "/Quellix.cmake)\n"
                                          "add_subdirectory(core)\nadd_subdirectory(data)\nadd_subdirectory(ui)\n"
                                          "quellix_check_layering()\n");
    const QString root = dir.path() + QStringLiteral("/src");
    plant(root, {{"CMakeLists.txt", project.constData()}, {"core/CMakeLists.txt", "quellix_library(quellix_planted_core LIBS)\n"}});
    const QStringList calls = QString::fromUtf8(c.libraries).split(QLatin1Char('\n'));
    // The first line of the case goes to data and the second to ui, so each call must stay on one
    // line. The converted texts are temporaries, and their pointers hold until plant() returns.
    plant(root, {{"data/CMakeLists.txt", calls.value(0).toUtf8().append('\n').constData()},
                 {"ui/CMakeLists.txt", calls.value(1).toUtf8().append('\n').constData()}});
    const CMakeRun run = runCMake({QStringLiteral("-S"), root, QStringLiteral("-B"), dir.path() + QStringLiteral("/build")}, dir.path());
    EXPECT_EQ(run.exitCode == 0, c.passes) << c.what << "\n" << run.output.toStdString();
    if (!c.passes)
        EXPECT_TRUE(run.output.simplified().contains(QString::fromUtf8(c.fault))) << c.what << "\n" << run.output.toStdString();
}

// The second case breaks the rule within one call, so the fault names that library alone. In the
// third neither call names Qt Widgets wrongly by itself; only following the links from data
// through ui shows it, and the fault prints that chain.
const WidgetCase kWidgetCases[] = {
    {"a data library under a widget library",
     "quellix_library(quellix_planted_data FOLDERS core LIBS quellix_planted_core)\n"
     "quellix_library(quellix_planted_ui WIDGETS FOLDERS core data LIBS quellix_planted_data Qt6::Widgets)",
     true, ""},
    {"a data library that links Qt Widgets itself",
     "quellix_library(quellix_planted_data FOLDERS core LIBS quellix_planted_core Qt6::Widgets)\n"
     "quellix_library(quellix_planted_ui WIDGETS FOLDERS core data LIBS quellix_planted_data Qt6::Widgets)",
     false, "quellix_planted_data: links Qt6::Widgets without WIDGETS"},
    {"a data library that reaches Qt Widgets through a widget library",
     "quellix_library(quellix_planted_data FOLDERS core ui LIBS quellix_planted_core quellix_planted_ui)\n"
     "quellix_library(quellix_planted_ui WIDGETS FOLDERS core LIBS Qt6::Widgets)",
     false, "A data library links Qt Widgets: quellix_planted_data -> quellix_planted_ui -> Qt6::Widgets"},
};

INSTANTIATE_TEST_SUITE_P(Projects, WidgetCheck, ::testing::ValuesIn(kWidgetCases),
                         [](const auto &info) { return caseName(info.param.what); });

} // namespace

} // namespace quellix::test
