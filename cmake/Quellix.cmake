# Helpers shared by every folder's CMakeLists.txt.

set(QUELLIX_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

# quellix_library(<target> [WIDGETS] [SHARED] FOLDERS ... LIBS ...)
# Compiles every .cpp of the folder (not of its subfolders),
# so adding a file never means editing this.
# The folder's *.bas files are its upgrade-script blocks.
# FOLDERS names the other top folders whose headers the folder may include;
# the layering check holds every include to it and refuses a cycle.
# Only a WIDGETS library may link Qt Widgets, directly or through another
# library of the program: the data modules stay usable without a screen.
function(quellix_library target)
  cmake_parse_arguments(ARG "WIDGETS;SHARED" "" "LIBS;FOLDERS" ${ARGN})
  if(ARG_WIDGETS)
    quellix_folders(WIDGETS FOLDERS ${ARG_FOLDERS})
  else()
    quellix_folders(FOLDERS ${ARG_FOLDERS})
  endif()
  if(NOT ARG_WIDGETS AND "Qt6::Widgets" IN_LIST ARG_LIBS)
    message(FATAL_ERROR "${target}: links Qt6::Widgets without WIDGETS; a data library has no widgets")
  endif()
  set_property(GLOBAL APPEND PROPERTY QUELLIX_LIBRARIES ${target})
  if(ARG_WIDGETS)
    set_property(GLOBAL APPEND PROPERTY QUELLIX_WIDGET_LIBRARIES ${target})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  quellix_schema_files()
  if(NOT sources)
    # A folder whose code has not been written yet still gives its name to
    # those that link it.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_LIBS})
    return()
  endif()
  if(ARG_SHARED)
    add_library(${target} SHARED ${sources} ${headers})
  else()
    add_library(${target} STATIC ${sources} ${headers})
  endif()
  # A header of another folder is included with its folder, from the
  # repository's root: #include "core/sys/TDMSys.h".
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_LIBS})
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# Registers every *.bas file of the current folder as dated upgrade blocks.
function(quellix_schema_files)
  file(GLOB bas CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.bas)
  list(SORT bas)
  foreach(f IN LISTS bas)
    set_property(GLOBAL APPEND PROPERTY QUELLIX_SCHEMA_FILES ${f})
  endforeach()
endfunction()

# quellix_test(<target> LIBS ...): one GoogleTest program of every .cpp in the
# folder; each test runs with a fresh temporary home and offscreen Qt.
function(quellix_test target)
  cmake_parse_arguments(ARG "" "TIMEOUT" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock quellix_testmain)
  quellix_test_code_flags(${target})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# quellix_tests_need(<target> LOCK <name> PROCESSORS <n> TESTS <Suite.Name>...):
# what some tests of a program take from the machine, told to ctest so that
# it never runs two of them side by side nor squeezes them onto fewer cores.
# The tests are found when ctest runs, so their properties are set by a
# file ctest reads after the program's own list.
function(quellix_tests_need target)
  cmake_parse_arguments(ARG "" "LOCK;PROCESSORS" "TESTS" ${ARGN})
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_${ARG_LOCK}_needs.cmake)
  set(text "")
  foreach(t ${ARG_TESTS})
    string(APPEND text "set_tests_properties(\"${t}\" PROPERTIES RESOURCE_LOCK \"${ARG_LOCK}\" PROCESSORS ${ARG_PROCESSORS})\n")
  endforeach()
  file(WRITE ${file} "${text}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# A test program's own code (fixtures, expectations, GoogleTest's templates)
# is compiled without optimisation in a release build: that takes two
# fifths less time than -O2, nearly half of a clean build is test code, and
# the tests' running time is spent in the program's libraries, which keep
# their -O2. The last -O on the command line is the one that counts.
function(quellix_test_code_flags target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-O0>)
endfunction()

function(quellix_join_upgrade_script)
  get_property(files GLOBAL PROPERTY QUELLIX_SCHEMA_FILES)
  # A list cannot cross the command line whole: pass it joined by "|".
  string(REPLACE ";" "|" joined "${files}")
  set(out ${CMAKE_BINARY_DIR}/bin/UpgradeDataBase.bas)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} "-DFILES=${joined}" -P ${PROJECT_SOURCE_DIR}/cmake/JoinUpgradeScript.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/JoinUpgradeScript.cmake
    COMMENT "Joining the database upgrade script" VERBATIM)
  add_custom_target(upgrade_script ALL DEPENDS ${out})
endfunction()

# quellix_folders([WIDGETS] FOLDERS ...): what the current folder may
# include, for a folder that builds without quellix_library (the program,
# the tools). Only a WIDGETS folder may include a Qt Widgets header.
function(quellix_folders)
  cmake_parse_arguments(ARG "WIDGETS" "" "FOLDERS" ${ARGN})
  file(RELATIVE_PATH dir ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE ";" "," joined "${ARG_FOLDERS}")
  set_property(GLOBAL APPEND PROPERTY QUELLIX_LAYER_DECLS "${dir}=${joined}")
  if(ARG_WIDGETS)
    set_property(GLOBAL APPEND PROPERTY QUELLIX_LAYER_DECLS "widgets:${dir}")
  endif()
endfunction()

# The first chain from a library of the program to Qt6::Widgets, '' when none.
function(quellix_widgets_chain target out)
  get_property(seen GLOBAL PROPERTY QUELLIX_WIDGET_WALK_SEEN)
  if(target IN_LIST seen)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY QUELLIX_WIDGET_WALK_SEEN ${target})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(libs ${target} INTERFACE_LINK_LIBRARIES)
  else()
    get_target_property(libs ${target} LINK_LIBRARIES)
  endif()
  foreach(lib IN LISTS libs)
    if(lib STREQUAL "Qt6::Widgets")
      set(${out} "${target} -> Qt6::Widgets" PARENT_SCOPE)
      return()
    endif()
    # Only the program's own libraries are followed: Qt's print support
    # brings Widgets along, and printing onto a QPrinter is no widget.
    if(lib MATCHES "^quellix_" AND TARGET ${lib})
      quellix_widgets_chain(${lib} chain)
      if(chain)
        set(${out} "${target} -> ${chain}" PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# Run once every folder is added: the data libraries reach no widgets, and
# the includes keep to the folders' FOLDERS without a cycle. The include
# check also runs as the test "layering", so an include added after the
# last configure is caught by ./scripts/test.
function(quellix_check_layering)
  get_property(all GLOBAL PROPERTY QUELLIX_LIBRARIES)
  get_property(widgets GLOBAL PROPERTY QUELLIX_WIDGET_LIBRARIES)
  foreach(target IN LISTS all)
    if(target IN_LIST widgets)
      continue()
    endif()
    set_property(GLOBAL PROPERTY QUELLIX_WIDGET_WALK_SEEN "")
    quellix_widgets_chain(${target} chain)
    if(chain)
      message(FATAL_ERROR "A data library links Qt Widgets: ${chain}. Move the widget part to a WIDGETS library.")
    endif()
  endforeach()

  get_property(decls GLOBAL PROPERTY QUELLIX_LAYER_DECLS)
  set(file ${CMAKE_BINARY_DIR}/layering-folders.txt)
  file(WRITE ${file}.tmp "")
  foreach(line IN LISTS decls)
    file(APPEND ${file}.tmp "${line}\n")
  endforeach()
  file(COPY_FILE ${file}.tmp ${file} ONLY_IF_DIFFERENT)
  set(QUELLIX_LAYER_DECLS_FILE ${file} PARENT_SCOPE)
  # Qt's own folder of widget headers: a data folder includes none of them.
  set(widget_headers "")
  if(TARGET Qt6::Widgets)
    get_target_property(dirs Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)
    foreach(d IN LISTS dirs)
      if(d MATCHES "/QtWidgets$" AND IS_DIRECTORY "${d}")
        set(widget_headers "${d}")
      endif()
    endforeach()
  endif()
  set(QUELLIX_WIDGET_HEADERS "${widget_headers}" PARENT_SCOPE)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DDECLS=${file}
                          -DWIDGET_HEADERS=${widget_headers}
                          -P ${QUELLIX_CMAKE_DIR}/CheckLayering.cmake
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${err}")
  endif()
endfunction()

# A program that loads a module at first use (media/) exports the project's own
# code, so the module's copies of it give way to the program's: one message
# service, one set of kept state.
function(quellix_exports_for_modules target)
  target_link_options(${target} PRIVATE "LINKER:--dynamic-list=${PROJECT_SOURCE_DIR}/cmake/ModuleExports.list")
endfunction()

# moc through cmake/moc-lean.in, which hides Qt's and the system's include
# folders from it: the generated files are the same, and the automatic moc
# steps of a clean build take about a twentieth of their time. Run after every
# target is added.
function(quellix_lean_moc)
  if(NOT QUELLIX_LEAN_MOC OR NOT TARGET Qt6::moc)
    return()
  endif()
  get_target_property(real_moc Qt6::moc LOCATION)
  set(skip_dirs /usr/include /usr/local/include)
  get_target_property(core_dirs Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
  foreach(d IN LISTS core_dirs)
    if(d MATCHES "^(.*)/QtCore$")
      list(APPEND skip_dirs "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES skip_dirs)
  set(dir_patterns "")
  set(arg_patterns "")
  foreach(d IN LISTS skip_dirs)
    list(APPEND dir_patterns "${d}" "${d}/*")
    list(APPEND arg_patterns "-I${d}" "-I${d}/*")
  endforeach()
  string(REPLACE ";" "|" QUELLIX_MOC_SKIP_PATTERN "${dir_patterns}")
  string(REPLACE ";" "|" QUELLIX_MOC_SKIP_ARG_PATTERN "${arg_patterns}")
  set(QUELLIX_REAL_MOC "${real_moc}")
  set(wrapper ${CMAKE_BINARY_DIR}/moc-lean)
  configure_file(${QUELLIX_CMAKE_DIR}/moc-lean.in ${wrapper} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  quellix_set_moc_in(${PROJECT_SOURCE_DIR} ${wrapper})
endfunction()

function(quellix_set_moc_in dir wrapper)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(automoc ${t} AUTOMOC)
    if(automoc)
      set_property(TARGET ${t} PROPERTY AUTOMOC_EXECUTABLE ${wrapper})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    quellix_set_moc_in(${sub} ${wrapper})
  endforeach()
endfunction()
