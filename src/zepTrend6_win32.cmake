# zepTrend6.dll, the library as a 32-bit Windows DLL.
#
# Exports: zepTrend6.def is the one list of them. Its names carry the
# argument bytes (OLMTRD_AUTOCOR@16), so a prototype that does not match is a
# link error; --kill-at exports them undecorated, --disable-stdcall-fixup
# keeps ld from pairing plain and decorated names on its own, and since no
# symbol is marked dllexport the table holds the five exports and nothing
# else.
#
# Runtime: the DLL links no C or C++ runtime and no start-up code, only
# libgcc's helpers (-nostdlib), so that it imports nothing but the five
# siblings, kernel32 and user32. Its code is therefore built without
# exceptions, RTTI, guarded statics or errno from the math functions (a
# square root is one SSE2 instruction); anything that would need the runtime
# shows as a link error, and so does an object with a dynamic initialiser
# (frame/dll_no_static_constructors.ld), since nothing would run it.
#
# An import library made by dlltool from a module-definition file: its
# stdcall names carry the argument bytes, and --kill-at has the program import
# them undecorated (or, for NONAME entries, by ordinal alone).
function(zep_dlltool_import_library definition library)
  get_filename_component(name ${library} NAME)
  add_custom_command(OUTPUT ${library}
    COMMAND ${ZEP_DLLTOOL} --kill-at --input-def ${definition} --output-lib ${library}
    DEPENDS ${definition}
    COMMENT "Import library ${name}"
    VERBATIM)
endfunction()

# Imports: one import library per sibling, from the sibling's
# module-definition file in host/, whose operations are NONAME ordinals, so
# the import table names no operation. The import libraries are targets
# named after the siblings, so that the list of siblings which zepTrend6
# links for Linux (src/CMakeLists.txt) links them here; the DLL imports from a
# sibling only what its code calls.
function(zep_import_library name)
  set(library ${CMAKE_CURRENT_BINARY_DIR}/lib${name}.a)
  zep_dlltool_import_library(${CMAKE_CURRENT_SOURCE_DIR}/host/${name}.def ${library})
  add_custom_target(${name}_import_library DEPENDS ${library})
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE ${library})
  add_dependencies(${name} ${name}_import_library)
endfunction()

foreach(sibling IN LISTS zep_sibling_libraries)
  zep_import_library(${sibling})
endforeach()

set(zep_freestanding_options -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-math-errno)
target_compile_options(trend_core PRIVATE ${zep_freestanding_options})
target_compile_options(zepTrend6 PRIVATE ${zep_freestanding_options})

configure_file(zepTrend6.rc.in zepTrend6.rc @ONLY)
target_sources(zepTrend6 PRIVATE frame/dll_runtime.cpp zepTrend6.def
                                 ${CMAKE_CURRENT_BINARY_DIR}/zepTrend6.rc)
set(zep_static_constructor_guard ${CMAKE_CURRENT_SOURCE_DIR}/frame/dll_no_static_constructors.ld)
target_link_options(zepTrend6 PRIVATE -nostdlib -Wl,--entry=_trd_dll_entry@12
                    -Wl,--kill-at -Wl,--disable-stdcall-fixup ${zep_static_constructor_guard})
target_link_libraries(zepTrend6 PRIVATE gcc kernel32 user32)
set_target_properties(zepTrend6 PROPERTIES PREFIX "" LINK_DEPENDS ${zep_static_constructor_guard})

