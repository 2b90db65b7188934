# Fails when a file under core/ includes a header of a Qt module other than
# Qt Core (widgets, GUI, network, ...) or of zelk_platform_widgets, or when a
# file under core/ includes anything of platform/dialogs/: core passes values
# and results, and asks through the Prompter it is handed; the window side
# shows them. Also fails when a core folder includes
# a folder of a higher floor (the floors below, lowest first; a folder
# includes its own floor and the floors below it; a new folder is given its
# floor here), when folders of one floor include one another in a round,
# and when a file under daywindow/ other than the window's own
# includes DayWindow.h (a controller reaches the window through
# DayWindowParts). Run as
#   cmake -DSOURCE_DIR=<tree> -DQT_HEADERS=<Qt include root>
#         -DWIDGET_HEADERS=<a.h|b.h> [-DSTAMP=<file>] -P CheckCoreBoundary.cmake
cmake_policy(VERSION 3.25)
set(forbidden_modules QtGui QtWidgets QtNetwork QtPrintSupport QtCharts QtOpenGL QtOpenGLWidgets)
string(REPLACE "|" ";" widget_headers "${WIDGET_HEADERS}")
set(core_floors
  "routines tables archive"
  "context settings ciphers basedata"
  "calc intake builtin"
  "datamodule foodentry"
  "dishes entry evaluation query update"
  "appfolder dayexport dayfiles dishentry foods meals menus optionpanels printing settingswindow transfer workspace")
set(floor 0)
foreach(folders IN LISTS core_floors)
  math(EXPR floor "${floor} + 1")
  string(REPLACE " " ";" folders "${folders}")
  foreach(folder IN LISTS folders)
    set(floor_of_${folder} ${floor})
  endforeach()
endforeach()

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/core/*.h ${SOURCE_DIR}/core/*.cpp)
set(faults "")
foreach(rel IN LISTS files)
  string(REGEX REPLACE "^core/([^/]+)/.*" "\\1" own "${rel}")
  if(NOT DEFINED floor_of_${own})
    string(APPEND faults "  ${rel}: core/${own}/ has no floor (add it to core_floors)\n")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${rel} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "<([^>]+)>")
      set(header ${CMAKE_MATCH_1})
      foreach(module IN LISTS forbidden_modules)
        if(header MATCHES "^${module}/" OR (QT_HEADERS AND EXISTS ${QT_HEADERS}/${module}/${header}
                                            AND NOT EXISTS ${QT_HEADERS}/QtCore/${header}))
          string(APPEND faults "  ${rel}: <${header}> belongs to ${module}\n")
        endif()
      endforeach()
    elseif(line MATCHES "\"([^\"]+)\"")
      set(header ${CMAKE_MATCH_1})
      if(header IN_LIST widget_headers)
        string(APPEND faults "  ${rel}: \"${header}\" belongs to zelk_platform_widgets\n")
      elseif(header MATCHES "^platform/dialogs/")
        string(APPEND faults "  ${rel}: \"${header}\" shows dialogs from core "
                             "(ask through the Prompter handed in)\n")
      elseif(header MATCHES "^core/([^/]+)/")
        set(other ${CMAKE_MATCH_1})
        if(DEFINED floor_of_${other} AND ${floor_of_${other}} GREATER ${floor_of_${own}})
          string(APPEND faults "  ${rel}: \"${header}\" is on floor ${floor_of_${other}}, "
                               "above core/${own}/ (floor ${floor_of_${own}})\n")
        elseif(DEFINED floor_of_${other} AND NOT other STREQUAL own)
          # Within a floor the folders include one another one way only.
          if(NOT other IN_LIST reaches_${own})
            list(APPEND reaches_${own} ${other})
            set(first_include_${own}_${other} "${rel}")
          endif()
        endif()
      endif()
    endif()
  endforeach()
endforeach()

# A folder of a floor that reaches itself through folders of the same floor
# (the floors below can never lead back up): each include of such a round,
# the first file that makes it.
set(done_folders "")
function(find_round folder path)
  foreach(next IN LISTS reaches_${folder})
    list(FIND path ${next} at)
    if(at GREATER -1)
      list(SUBLIST path ${at} -1 round)
      list(APPEND round ${next})
      list(JOIN round " -> " shown)
      set(where "")
      list(LENGTH round n)
      math(EXPR last "${n} - 2")
      foreach(i RANGE ${last})
        math(EXPR j "${i} + 1")
        list(GET round ${i} a)
        list(GET round ${j} b)
        string(APPEND where "    ${first_include_${a}_${b}}\n")
      endforeach()
      set(faults "${faults}  core/ folders of one floor include one another: ${shown}\n${where}" PARENT_SCOPE)
      set(found TRUE PARENT_SCOPE)
      return()
    endif()
    if(NOT next IN_LIST done_folders)
      set(found FALSE)
      find_round(${next} "${path};${next}")
      if(found)
        set(faults "${faults}" PARENT_SCOPE)
        set(found TRUE PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
  set(done_folders ${done_folders} ${folder} PARENT_SCOPE)
endfunction()
# One round is told at a time.
set(found FALSE)
foreach(folders IN LISTS core_floors)
  string(REPLACE " " ";" folders "${folders}")
  foreach(folder IN LISTS folders)
    if(NOT found AND NOT folder IN_LIST done_folders)
      find_round(${folder} "${folder}")
    endif()
  endforeach()
endforeach()

file(GLOB_RECURSE window_files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/daywindow/*.h ${SOURCE_DIR}/daywindow/*.cpp)
list(REMOVE_ITEM window_files daywindow/DayWindow.h daywindow/DayWindow.cpp)
foreach(rel IN LISTS window_files)
  file(STRINGS ${SOURCE_DIR}/${rel} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"daywindow/DayWindow\\.h\"")
  if(lines)
    string(APPEND faults "  ${rel}: \"daywindow/DayWindow.h\" in a controller (take DayWindowParts)\n")
  endif()
endforeach()

if(faults)
  message(FATAL_ERROR "core/ reaches past Qt Core, shows dialogs, includes a higher floor or "
                      "goes round within a floor, or a day window controller includes the window:\n${faults}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
