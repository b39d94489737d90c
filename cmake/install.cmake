# cmake --install: the trend library with its header, the reference sibling
# libraries, zeptrend, a CMake package (find_package(zepTrend6) gives
# zepTrend6::zepTrend6) and a pkg-config file, zepTrend6.pc.
include(CMakePackageConfigHelpers)

get_property(zep_siblings GLOBAL PROPERTY zep_reference_siblings)
set(zep_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/zepTrend6)

# Installed, every library finds its siblings beside it (after whatever a
# host puts ahead on LD_LIBRARY_PATH), and the tool finds them in the library
# folder.
file(RELATIVE_PATH zep_bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set_target_properties(zepTrend6 ${zep_siblings} PROPERTIES INSTALL_RPATH "$ORIGIN")
set_target_properties(zeptrend PROPERTIES INSTALL_RPATH "$ORIGIN/${zep_bin_to_lib}")

# The siblings belong to the package because the trend library links them;
# they are found at run time by file name, as a host's own would be.
install(TARGETS zepTrend6 ${zep_siblings} EXPORT zepTrend6Targets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/zepTrend6.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS zeptrend RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(EXPORT zepTrend6Targets NAMESPACE zepTrend6:: DESTINATION ${zep_package_dir})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/zepTrend6Config.cmake.in
                              ${PROJECT_BINARY_DIR}/zepTrend6Config.cmake
                              INSTALL_DESTINATION ${zep_package_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/zepTrend6ConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/zepTrend6Config.cmake
              ${PROJECT_BINARY_DIR}/zepTrend6ConfigVersion.cmake
        DESTINATION ${zep_package_dir})

# The pkg-config file finds the prefix from where it lies, so that an install
# with --prefix works too.
file(RELATIVE_PATH zep_pc_to_prefix ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" zep_pc_to_prefix "${zep_pc_to_prefix}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/zepTrend6.pc.in ${PROJECT_BINARY_DIR}/zepTrend6.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/zepTrend6.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
