# Helpers shared by every folder's CMakeLists.txt.

# quellix_library(<target> [WIDGETS] [SHARED] LIBS ...)
# Compiles every .cpp of the folder (not of its subfolders),
# so adding a file never means editing this.
# The folder's *.bas files are its upgrade-script blocks.
function(quellix_library target)
  cmake_parse_arguments(ARG "WIDGETS;SHARED" "" "LIBS" ${ARGN})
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
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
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

# A program that loads a module at first use (media/) exports the project's own
# code, so the module's copies of it give way to the program's: one message
# service, one set of kept state.
function(quellix_exports_for_modules target)
  target_link_options(${target} PRIVATE "LINKER:--dynamic-list=${PROJECT_SOURCE_DIR}/cmake/ModuleExports.list")
endfunction()
