# Install rules: headers, the library with its exported targets, a CMake package config with a
# version file, and a pkg-config file that stays valid wherever the tree is installed.
include(CMakePackageConfigHelpers)

set(PELMXML_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/pelmxml)
set(PELMXML_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/pelmxml DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS pelmxml EXPORT pelmxmlTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(EXPORT pelmxmlTargets NAMESPACE pelmxml:: DESTINATION ${PELMXML_CMAKE_DIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/pelmxmlConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/pelmxmlConfig.cmake
                              INSTALL_DESTINATION ${PELMXML_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/pelmxmlConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/pelmxmlConfig.cmake
              ${PROJECT_BINARY_DIR}/pelmxmlConfigVersion.cmake
        DESTINATION ${PELMXML_CMAKE_DIR})

# The .pc file finds the prefix from its own place, so `cmake --install --prefix` may move it.
file(RELATIVE_PATH PELMXML_PC_TO_PREFIX /root/${PELMXML_PKGCONFIG_DIR} /root)
string(REGEX REPLACE "/$" "" PELMXML_PC_TO_PREFIX "${PELMXML_PC_TO_PREFIX}")
if(BUILD_SHARED_LIBS)
  set(PELMXML_PC_CFLAGS " -DPELMXML_SHARED")
else()
  set(PELMXML_PC_CFLAGS "")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/pelmxml.pc.in ${PROJECT_BINARY_DIR}/pelmxml.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/pelmxml.pc DESTINATION ${PELMXML_PKGCONFIG_DIR})
