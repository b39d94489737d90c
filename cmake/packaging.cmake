# cpack: on Linux three Debian packages from a Release build configured with
# the prefix /usr (cpack -G DEB), on Windows the SDK zip (cpack -G ZIP).
set(CPACK_PACKAGE_NAME zeptrend6)
set(CPACK_PACKAGE_VENDOR "zepTrend6 developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows_sdk.cmake)
else()
  include(${CMAKE_CURRENT_LIST_DIR}/debian_packages.cmake)
endif()
include(CPack)
