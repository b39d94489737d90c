# The Debian packages, one per install component: libzeptrend6 (the trend
# library, the reference siblings and the SPC library), libzeptrend6-dev (headers, CMake
# package, zepTrend6.pc) and zeptrend (the tool, its man page and its bash
# completion). dpkg-shlibdeps finds what each binary needs of the system;
# the packages depend on each other at the same version.
set(ZEP_PACKAGE_CONTACT "zepTrend6 developers <developers@zeptrend6.invalid>" CACHE STRING
    "Maintainer of the Debian packages, as \"Name <address>\"")
set(ZEP_PACKAGE_LICENSE "not stated yet; ask the maintainer" CACHE STRING
    "Licence named in the packages' copyright file")
string(REGEX REPLACE "^.*<(.*)>.*$" "\\1" ZEP_PACKAGE_CONTACT_ADDRESS "${ZEP_PACKAGE_CONTACT}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_CONTACT "${ZEP_PACKAGE_CONTACT}")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING IGNORE)
set(CPACK_COMPONENTS_ALL runtime development tool)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The packages' own libraries, which dpkg-shlibdeps meets in the tool.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS runtime)
set(CPACK_COMPONENT_TOOL_DEPENDS runtime)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libzeptrend6)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# The libraries lie in the linker's own folder: ldconfig runs after them.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/triggers)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
   "trend statistics library for statistical process control hosts
libzepTrend6.so computes trend series of interval means, standard
deviations, capability indices and percentages from stored process data,
simple linear regression with an analysis of variance, sample
autocorrelation and confidence ellipses.

This package also holds the reference sibling libraries that the trend
library calls: utility (entry trace), math (Boost.Math distributions),
database (a SQLite process store), dialog (a terminal busy indicator) and
capability (capability indices), and the SPC library libzepSpc6.so, which
forms control charts of stored trends over them.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libzeptrend6-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
   "trend statistics library for statistical process control hosts (development)
The public header zepTrend6.h with the five exports and the records at
their boundary, the database library's process_store.h and the dialog
library's busy_indicator.h, the trend rules, the SPC library's C++ headers
(zepTrend6/spc/), the CMake package (find_package(zepTrend6)) and the
pkg-config file zepTrend6.pc.")

set(CPACK_DEBIAN_TOOL_PACKAGE_NAME zeptrend)
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION science)
set(CPACK_DEBIAN_TOOL_DESCRIPTION
   "command-line trend statistics for statistical process control
zeptrend imports process data into a process store, from record files or
from plain tables of time-stamped measurements, lists and exports what a
store holds, and computes trend series of means, standard deviations,
capability indices and percentages over intervals of stored subgroups, in
keys or in time, least-squares lines with an analysis of variance, sample
autocorrelation and prediction ellipses of CSV columns, as tables, CSV or
JSON and as SVG or PNG charts.")

# python3-zeptrend: the Python module, where it is built, for the Python 3
# it is built for.
if(ZEP_PYTHON_MODULE_BUILT)
  list(APPEND CPACK_COMPONENTS_ALL python)
  set(CPACK_COMPONENT_PYTHON_DEPENDS runtime)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-zeptrend)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "${ZEP_PYTHON_DEBIAN_DEPENDS}")
  set(CPACK_DEBIAN_PYTHON_DESCRIPTION
     "trend statistics and control charts for Python
The Python 3 module zeptrend: least-squares lines, sample autocorrelation
and prediction ellipses of numpy arrays and pandas Series, and process
stores that import pandas DataFrames and give trends with their control
limits and signals and capability studies as DataFrames and records, with
the charts of the zeptrend tool.")
endif()

# Each package's copyright file and Debian changelog.
string(TIMESTAMP zep_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
string(TIMESTAMP zep_copyright_year "%Y" UTC)
set(zep_debian_dir ${PROJECT_BINARY_DIR}/debian)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${zep_debian_dir}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${zep_debian_dir}/changelog
               @ONLY)
add_custom_command(OUTPUT ${zep_debian_dir}/changelog.Debian.gz
  COMMAND gzip -9n -c ${zep_debian_dir}/changelog > ${zep_debian_dir}/changelog.Debian.gz
  DEPENDS ${zep_debian_dir}/changelog)
add_custom_target(debian_changelog ALL DEPENDS ${zep_debian_dir}/changelog.Debian.gz)
foreach(component ${CPACK_COMPONENTS_ALL})
  string(TOUPPER ${component} component_upper)
  install(FILES ${zep_debian_dir}/copyright ${zep_debian_dir}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_DEBIAN_${component_upper}_PACKAGE_NAME}
          COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()
