# Fails when a file under core/ includes a header of a Qt module other than
# Qt Core (widgets, GUI, network, ...), or when a header under core/ includes
# the dialogs interface: core passes values and results, the window side shows
# them. Run as
#   cmake -DSOURCE_DIR=<tree> -DQT_HEADERS=<Qt include root> [-DSTAMP=<file>] -P CheckCoreBoundary.cmake
set(forbidden_modules QtGui QtWidgets QtNetwork QtPrintSupport QtCharts QtOpenGL QtOpenGLWidgets)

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
    elseif(line MATCHES "\"(platform/dialogs/[^\"]+)\"")
      set(header ${CMAKE_MATCH_1})
      if(rel MATCHES "\\.h$")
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
