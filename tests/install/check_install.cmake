# Installs the build into a throwaway prefix and checks that what a desktop needs is there and fits together:
# the program, the licences page it opens from its own folder, and a menu entry whose command and icon exist.
# Usage: cmake -DBUILD=<build folder> -DPREFIX=<throwaway folder> -P check_install.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
  OUTPUT_QUIET RESULT_VARIABLE installed)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${installed}")
endif()

function(expect_file path)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endfunction()

expect_file(bin/brindlewharf)
expect_file(bin/third-party-licenses.html)
file(READ "${PREFIX}/bin/third-party-licenses.html" licences)
if(NOT licences MATCHES "<html" OR NOT licences MATCHES "Qt")
  message(FATAL_ERROR "the licences page does not list the components")
endif()

set(entry "${PREFIX}/share/applications/brindlewharf.desktop")
expect_file(share/applications/brindlewharf.desktop)
file(STRINGS "${entry}" exec REGEX "^Exec=")
file(STRINGS "${entry}" icon REGEX "^Icon=")
string(REGEX REPLACE "^Exec=([^ ]+).*" "\\1" exec "${exec}")
string(REGEX REPLACE "^Icon=" "" icon "${icon}")
expect_file("bin/${exec}")
foreach(icon_file scalable/apps/${icon}.svg 32x32/apps/${icon}.png 256x256/apps/${icon}.png)
  expect_file("share/icons/hicolor/${icon_file}")
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
