# Install rules, pkg-config file and CMake package of libzelt_shared.
include(CMakePackageConfigHelpers)

install(TARGETS zelt_shared EXPORT zelt_sharedTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/zelt_shared.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/zelt DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h")

install(EXPORT zelt_sharedTargets NAMESPACE zelt::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zelt_shared)
# The compat stand-ins' targets, with the compat component only.
if(NOT ZELT_SYSTEM_NVRAM OR (TARGET uci AND NOT ZELT_SYSTEM_UCI) OR NOT ZELT_SYSTEM_NAT_RULE)
  install(EXPORT zelt_sharedCompatTargets NAMESPACE zelt::
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zelt_shared COMPONENT compat EXCLUDE_FROM_ALL)
endif()
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/zelt_sharedConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/zelt_sharedConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zelt_shared)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/zelt_sharedConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zelt_sharedConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/zelt_sharedConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zelt_shared)

# The .pc file finds its prefix relative to itself, so an installed tree can
# be moved (staging folders of a firmware build).
file(RELATIVE_PATH ZELT_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" ZELT_PC_TO_PREFIX "${ZELT_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/zelt_shared.pc.in
  ${CMAKE_CURRENT_BINARY_DIR}/zelt_shared.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zelt_shared.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
