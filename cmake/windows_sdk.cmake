# The SDK for Windows hosts, which cmake --install and cpack -G ZIP make from
# the 32-bit build:
#   bin/zepTrend6.dll         the library
#   include/zepTrend6.h       its public header
#   lib/zepTrend6.def         its exports, the source of an MSVC import library
#   lib/libzepTrend6.dll.a    the import library for MinGW-w64, made by dlltool
#   README.txt                how to link it, and the five sibling DLLs it needs
set(zep_sdk_import_library ${PROJECT_BINARY_DIR}/sdk/libzepTrend6.dll.a)
zep_dlltool_import_library(${PROJECT_SOURCE_DIR}/src/zepTrend6.def ${zep_sdk_import_library})
add_custom_target(zepTrend6_sdk_import_library ALL DEPENDS ${zep_sdk_import_library})

# The README's list of what each sibling DLL exports, from the siblings'
# module-definition files, the one list of their ordinals.
set(zep_sdk_siblings "")
foreach(sibling IN LISTS zep_sibling_libraries)
  set(definition ${PROJECT_SOURCE_DIR}/src/host/${sibling}.def)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${definition})
  file(STRINGS ${definition} lines REGEX "^ +[A-Za-z]+@[0-9]+ @[0-9]+ NONAME$")
  string(APPEND zep_sdk_siblings "\n  ${sibling}.dll\n")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^ +([A-Za-z]+)@([0-9]+) @([0-9]+) NONAME$"
           "    \\1 @\\3 (\\2 argument bytes)" entry "${line}")
    string(APPEND zep_sdk_siblings "${entry}\n")
  endforeach()
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in
               ${PROJECT_BINARY_DIR}/sdk/README.txt @ONLY NEWLINE_STYLE CRLF)

install(TARGETS zepTrend6 RUNTIME DESTINATION bin)
install(FILES ${PROJECT_SOURCE_DIR}/include/zepTrend6.h DESTINATION include)
install(FILES ${PROJECT_SOURCE_DIR}/src/zepTrend6.def ${zep_sdk_import_library} DESTINATION lib)
install(FILES ${PROJECT_BINARY_DIR}/sdk/README.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
# The name of the zip and of the folder in it; the tests look for it.
set(zep_sdk_package_name zepTrend6-${PROJECT_VERSION}-win32-sdk)
set(CPACK_PACKAGE_FILE_NAME ${zep_sdk_package_name})
