set(CMAKE_CXX_STANDARD 23)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_COMPILE_WARNING_AS_ERROR ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")

if(MSVC)
  add_compile_options(/W4 /wd4458 /utf-8 /permissive- /Zc:preprocessor)
else()
  # Designated initialisers leave members to their defaults on purpose.
  add_compile_options(-Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wno-missing-field-initializers)
endif()

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # When optimising, g++ 12 raises these falsely inside std::string, std::optional and std::expected.
  add_compile_options(-Wno-restrict -Wno-maybe-uninitialized)
endif()

# Precompiles HEADERS for TARGET where the preset asks for it.
function(precompile_headers target)
  if(BRINDLEWHARF_PRECOMPILE)
    target_precompile_headers(${target} PRIVATE <algorithm> <atomic> <chrono> <expected> <filesystem>
      <functional> <map> <memory> <mutex> <optional> <stop_token> <string> <vector> ${ARGN})
    target_compile_options(${target} PRIVATE -fpch-preprocess)
  endif()
endfunction()

function(reuse_precompiled_headers target source_target)
  if(BRINDLEWHARF_PRECOMPILE)
    target_precompile_headers(${target} REUSE_FROM ${source_target})
    target_compile_options(${target} PRIVATE -fpch-preprocess)
  endif()
endfunction()
