# ccache when it is installed, unless the caller chose a launcher. Builds
# without ccache (CI) are unchanged; -DWUZO_CCACHE=OFF turns it off.
find_program(WUZO_CCACHE ccache)
foreach(lang C CXX)
  if(WUZO_CCACHE AND NOT CMAKE_${lang}_COMPILER_LAUNCHER)
    set(CMAKE_${lang}_COMPILER_LAUNCHER "${WUZO_CCACHE}")
  endif()
endforeach()
