# ccache when it is installed, unless the caller chose a launcher. Builds
# without ccache (CI) are unchanged; -DWUZO_CCACHE=OFF turns it off.
# Files compiled with a precompiled header are only cached when ccache is
# told to accept one (the sloppiness below); otherwise it compiles them
# every time.
find_program(WUZO_CCACHE ccache)
foreach(lang C CXX)
  if(WUZO_CCACHE AND NOT CMAKE_${lang}_COMPILER_LAUNCHER)
    set(CMAKE_${lang}_COMPILER_LAUNCHER
        env CCACHE_SLOPPINESS=pch_defines,time_macros "${WUZO_CCACHE}")
  endif()
endforeach()
