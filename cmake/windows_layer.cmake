# The Windows side of the platform layer and its tests, cross-built with MinGW and run under Wine.
# Debian has no Qt, curl or OpenSSL for MinGW, so only the parts of base that need none of them come along.
set(src "${PROJECT_SOURCE_DIR}/src")

# Header-only forms of the libraries that base and its callers use; their headers are the system's own.
add_library(host_headers INTERFACE)
target_compile_definitions(host_headers INTERFACE FMT_HEADER_ONLY UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
  _WIN32_WINNT=0x0A00)
target_compile_options(host_headers INTERFACE -idirafter /usr/include)

file(GLOB base_sources CONFIGURE_DEPENDS ${src}/base/*.cpp)
# These need OpenSSL, brotli, RE2 or utf8proc, or embed the resources.
list(REMOVE_ITEM base_sources ${src}/base/crypto.cpp ${src}/base/dates.cpp ${src}/base/embedded.cpp
  ${src}/base/redact.cpp ${src}/base/text.cpp ${src}/base/product.cpp)
add_library(base STATIC ${base_sources})
target_include_directories(base PUBLIC "${src}")
target_link_libraries(base PUBLIC host_headers)

add_library(platform STATIC ${src}/platform/files.cpp ${src}/platform/stored_file.cpp
  ${src}/platform/clipboard.cpp ${src}/platform/clipboard_formats.cpp)
target_link_libraries(platform PUBLIC base)

file(GLOB windows_sources CONFIGURE_DEPENDS ${src}/platform/windows/*.cpp)
add_library(platform_native STATIC ${windows_sources})
target_link_libraries(platform_native PUBLIC platform PUBLIC advapi32 shell32 ole32 user32 gdi32 ws2_32 comctl32 dxgi dwmapi)

# The program's icon and manifest, compiled so that a fault in them shows here.
enable_language(RC)
add_library(windows_resources OBJECT "${PROJECT_SOURCE_DIR}/cmake/windows/brindlewharf.rc")

if(BRINDLEWHARF_TESTS)
  enable_testing()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest "${PROJECT_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
  # GoogleTest's own warnings are not ours to fix.
  foreach(target gtest gtest_main gmock gmock_main)
    set_target_properties(${target} PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
  endforeach()

  file(GLOB test_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/platform_windows/*.cpp
    ${PROJECT_SOURCE_DIR}/tests/platform_contract/*.cpp)
  list(APPEND test_sources ${PROJECT_SOURCE_DIR}/tests/support/temp_dir.cpp)
  add_executable(platform_windows_tests ${test_sources})
  target_include_directories(platform_windows_tests PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  target_link_libraries(platform_windows_tests PRIVATE platform_native gmock)
  include(GoogleTest)
  gtest_discover_tests(platform_windows_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 120)
endif()
