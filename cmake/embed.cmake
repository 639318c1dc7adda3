find_program(NODE node HINTS "${PROJECT_SOURCE_DIR}/.cache/node/bin" REQUIRED)

# Gives TARGET the function `std::span<const EmbeddedFile> FUNCTION()`, over all files below FOLDER.
# The table is made anew when one of the further arguments changes.
function(embed_folder target function folder)
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${function}.cpp")
  set(tool "${PROJECT_SOURCE_DIR}/tools/embed.mjs")
  add_custom_command(OUTPUT "${source}"
    COMMAND "${NODE}" "${tool}" "${folder}" ${function} "${source}"
    DEPENDS "${tool}" ${ARGN}
    COMMENT "Embedding ${function}"
    VERBATIM)
  target_sources(${target} PRIVATE "${source}")
endfunction()
