# Export control: the names a library exports are the names its headers
# declare with an export marker (one declaration per line, the name on the
# marker's line). From them we generate a linker version script
# ("global: names; local: *;") and a plain list the ABI test compares with
# `nm -D --defined-only`.
set(ZELT_GEN_EXPORTS ${CMAKE_CURRENT_LIST_DIR}/gen_exports.cmake)

# zelt_export_from_headers(<target> MARKER <regex> HEADERS <files...>)
function(zelt_export_from_headers target)
  cmake_parse_arguments(ARG "" "MARKER" "HEADERS" ${ARGN})
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  set(list ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports)
  string(REPLACE ";" "|" hdrs "${ARG_HEADERS}")
  add_custom_command(
    OUTPUT ${map} ${list}
    COMMAND ${CMAKE_COMMAND} "-DMARKER=${ARG_MARKER}" "-DHEADERS=${hdrs}"
            -DOUT_MAP=${map} -DOUT_LIST=${list} -P ${ZELT_GEN_EXPORTS}
    DEPENDS ${ARG_HEADERS} ${ZELT_GEN_EXPORTS}
    COMMENT "Export list of ${target}" VERBATIM)
  add_custom_target(${target}_exports DEPENDS ${map} ${list})
  add_dependencies(${target} ${target}_exports)
  target_link_options(${target} PRIVATE "LINKER:--version-script=${map}" "LINKER:--no-undefined")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
  set_property(TARGET ${target} PROPERTY ZELT_EXPORT_LIST ${list})
endfunction()
