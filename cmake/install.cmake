# cmake --install: the trend library with its header, the reference sibling
# libraries, the SPC library with its headers, zeptrend, a CMake package (find_package(zepTrend6) gives
# zepTrend6::zepTrend6) and a pkg-config file, zepTrend6.pc. Three components,
# one Debian package each: runtime (the libraries), development (headers and
# the two package files) and tool (zeptrend with its man page and bash
# completion, whose rules are tool/manual's).
include(CMakePackageConfigHelpers)

get_property(zep_siblings GLOBAL PROPERTY zep_reference_siblings)
set(zep_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/zepTrend6)

# Installed, every library finds its siblings beside it (after whatever a
# host puts ahead on LD_LIBRARY_PATH), and the tool finds them in the library
# folder.
file(RELATIVE_PATH zep_bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set_target_properties(zepTrend6 zepSpc6 ${zep_siblings} PROPERTIES INSTALL_RPATH "$ORIGIN")
set_target_properties(zeptrend PROPERTIES INSTALL_RPATH "$ORIGIN/${zep_bin_to_lib}")

# The siblings belong to the package because the trend library links them;
# they are found at run time by file name, as a host's own would be.
install(TARGETS zepTrend6 ${zep_siblings} EXPORT zepTrend6Targets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime)
# The SPC library, which the tool links, beside them.
install(TARGETS zepSpc6 EXPORT zepTrend6Targets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime)
install(TARGETS zeptrend RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)

# The public headers as include/ lays them out: zepTrend6.h, and in
# zepTrend6/ the database library's and the dialog's own headers and the
# trend rules, which hosts and tools of those operations include, with the
# sibling declarations that they lean on (host/, without the Windows
# services) and the SPC library's headers (spc/) with the time keys that
# they speak of.
set(zep_sibling_include_dir ${CMAKE_INSTALL_INCLUDEDIR}/zepTrend6)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        COMPONENT development FILES_MATCHING PATTERN "*.h" PATTERN "windows_services.h" EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/common/time_keys.h DESTINATION ${zep_sibling_include_dir}
        COMPONENT development)
foreach(sibling zepData6 zepDialog6 zepSpc6)
  target_include_directories(${sibling} INTERFACE
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}> $<INSTALL_INTERFACE:${zep_sibling_include_dir}>)
endforeach()

install(EXPORT zepTrend6Targets NAMESPACE zepTrend6:: DESTINATION ${zep_package_dir}
        COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/zepTrend6Config.cmake.in
                              ${PROJECT_BINARY_DIR}/zepTrend6Config.cmake
                              INSTALL_DESTINATION ${zep_package_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/zepTrend6ConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/zepTrend6Config.cmake
              ${PROJECT_BINARY_DIR}/zepTrend6ConfigVersion.cmake
        DESTINATION ${zep_package_dir} COMPONENT development)

# The pkg-config file finds the prefix from where it lies, so that an install
# with --prefix works too.
file(RELATIVE_PATH zep_pc_to_prefix ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" zep_pc_to_prefix "${zep_pc_to_prefix}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/zepTrend6.pc.in ${PROJECT_BINARY_DIR}/zepTrend6.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/zepTrend6.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT development)
