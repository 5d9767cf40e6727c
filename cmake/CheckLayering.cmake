# Checks that the folders depend on each other one way only.
#
#   cmake -DROOT=<source tree> -DDECLS=<file> -P CheckLayering.cmake
#
# DECLS holds one line per folder that declared what it may include
# ("sale/ui=core,data_access,payment"), written at configure time from the
# FOLDERS of quellix_library and quellix_folders. Every .h/.c/.cpp below a
# declared folder belongs to the nearest declared folder above it (the
# shell's desk/ to shell/). The check fails when
# - a file includes "X/..." of a top folder X its folder does not name,
# - a file lies in a top folder of which no folder declared anything,
# - the named folders, taken top folder to top folder, form a cycle.
# Each failure is printed on a line of its own, then the script fails.

cmake_minimum_required(VERSION 3.25)

if(NOT ROOT OR NOT DECLS)
  message(FATAL_ERROR "CheckLayering: ROOT and DECLS are needed")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)

file(STRINGS "${DECLS}" decl_lines)
set(declared_dirs "")
set(top_folders "")
foreach(line IN LISTS decl_lines)
  if(NOT line MATCHES "^([^=]+)=(.*)$")
    continue()
  endif()
  set(dir "${CMAKE_MATCH_1}")
  string(REPLACE "," ";" folders "${CMAKE_MATCH_2}")
  string(REGEX REPLACE "/.*" "" top "${dir}")
  string(MAKE_C_IDENTIFIER "${dir}" key)
  list(APPEND ALLOWED_${key} ${folders})
  list(APPEND declared_dirs "${dir}")
  list(APPEND top_folders "${top}")
  string(MAKE_C_IDENTIFIER "${top}" tkey)
  foreach(f IN LISTS folders)
    if(NOT f STREQUAL top)
      list(APPEND EDGES_${tkey} "${f}")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES declared_dirs)
list(REMOVE_DUPLICATES top_folders)
list(SORT top_folders)

set(failures "")

# Names a folder may give are top folders of the tree.
foreach(dir IN LISTS declared_dirs)
  string(MAKE_C_IDENTIFIER "${dir}" key)
  foreach(f IN LISTS ALLOWED_${key})
    if(NOT f IN_LIST top_folders)
      list(APPEND failures "${dir}/CMakeLists.txt: FOLDERS names ${f}, which is no folder of the program")
    endif()
  endforeach()
endforeach()

# Includes against the declarations.
foreach(top IN LISTS top_folders)
  file(GLOB_RECURSE files "${ROOT}/${top}/*.h" "${ROOT}/${top}/*.cpp" "${ROOT}/${top}/*.c")
  list(SORT files)
  foreach(path IN LISTS files)
    file(RELATIVE_PATH rel "${ROOT}" "${path}")
    get_filename_component(owner "${rel}" DIRECTORY)
    while(NOT owner STREQUAL "" AND NOT owner IN_LIST declared_dirs)
      get_filename_component(owner "${owner}" DIRECTORY)
    endwhile()
    if(owner STREQUAL "")
      list(APPEND failures "${rel}: its folder declares no FOLDERS")
      continue()
    endif()
    string(MAKE_C_IDENTIFIER "${owner}" key)
    string(REGEX REPLACE "/.*" "" own_top "${owner}")
    file(STRINGS "${path}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z0-9_]+/")
    foreach(inc IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([A-Za-z0-9_]+)/.*" "\\1" target "${inc}")
      # "desk/..." from shell/ is the folder's own part, not a top folder.
      if(target STREQUAL own_top OR NOT target IN_LIST top_folders)
        continue()
      endif()
      if(NOT target IN_LIST ALLOWED_${key})
        list(APPEND failures "${rel}: includes ${target}/, which ${owner}/CMakeLists.txt does not name in FOLDERS")
      endif()
    endforeach()
  endforeach()
endforeach()

# Cycles between top folders, by depth-first search over the declared names.
function(visit node path)
  string(MAKE_C_IDENTIFIER "${node}" k)
  get_property(state GLOBAL PROPERTY LAYER_STATE_${k})
  if(state STREQUAL "done")
    return()
  endif()
  if(state STREQUAL "open")
    list(FIND path "${node}" at)
    list(SUBLIST path ${at} -1 ring)
    list(APPEND ring "${node}")
    list(JOIN ring " -> " text)
    set_property(GLOBAL APPEND PROPERTY LAYER_CYCLES "cycle between folders: ${text}")
    return()
  endif()
  set_property(GLOBAL PROPERTY LAYER_STATE_${k} open)
  list(APPEND path "${node}")
  foreach(next IN LISTS EDGES_${k})
    visit("${next}" "${path}")
  endforeach()
  set_property(GLOBAL PROPERTY LAYER_STATE_${k} done)
endfunction()
foreach(top IN LISTS top_folders)
  visit("${top}" "")
endforeach()
get_property(cycles GLOBAL PROPERTY LAYER_CYCLES)
list(APPEND failures ${cycles})

list(REMOVE_DUPLICATES failures)
if(failures)
  list(LENGTH failures count)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Folder layering: ${count} fault(s):\n  ${text}")
endif()
message(STATUS "Folder layering: ${ROOT} keeps its folders one way")
