# Fails when a file under core/ includes a header of a Qt module other than
# Qt Core (widgets, GUI, network, ...) or of zelk_platform_widgets, or when a
# header under core/ includes the dialogs interface: core passes values and
# results, the window side shows them. Run as
#   cmake -DSOURCE_DIR=<tree> -DQT_HEADERS=<Qt include root>
#         -DWIDGET_HEADERS=<a.h|b.h> [-DSTAMP=<file>] -P CheckCoreBoundary.cmake
cmake_policy(VERSION 3.25)
set(forbidden_modules QtGui QtWidgets QtNetwork QtPrintSupport QtCharts QtOpenGL QtOpenGLWidgets)
string(REPLACE "|" ";" widget_headers "${WIDGET_HEADERS}")

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/core/*.h ${SOURCE_DIR}/core/*.cpp)
set(faults "")
foreach(rel IN LISTS files)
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
      elseif(header MATCHES "^platform/dialogs/" AND rel MATCHES "\\.h$")
        string(APPEND faults "  ${rel}: \"${header}\" in a core header (include it in the .cpp)\n")
      endif()
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "core/ reaches past Qt Core or shows dialogs from a header:\n${faults}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
