# The gauge module. Its state-file format (the record, its whole-file access, where it lies and
# which titles name a file) is a library of its own, which the module, the host's tools and qnst
# share; the rest of its code is compiled once, as an object library, for the module file and for
# the tests that link it directly.

# The module runs inside the simulator: no exceptions, no RTTI.
set(QN_MODULE_FLAGS -fno-exceptions -fno-rtti)
set(QN_MODULE_ARITHMETIC_FLAGS)
if(WIN32)
    # FLOAT64 arithmetic in SSE2, whatever precision the simulator's thread left in the x87 unit.
    set(QN_MODULE_ARITHMETIC_FLAGS -msse2 -mfpmath=sse)
    list(APPEND QN_MODULE_FLAGS ${QN_MODULE_ARITHMETIC_FLAGS})
else()
    # Unloading the module must really unload it, so each load starts a fresh module lifetime.
    list(APPEND QN_MODULE_FLAGS -fvisibility=hidden)
    include(CheckCXXCompilerFlag)
    check_cxx_compiler_flag(-fno-gnu-unique QN_HAVE_NO_GNU_UNIQUE)
    if(QN_HAVE_NO_GNU_UNIQUE)
        list(APPEND QN_MODULE_FLAGS -fno-gnu-unique)
    endif()
endif()

add_library(qn_state_format STATIC
    src/state_format/file_replace.cpp
    src/state_format/record_file.cpp
    src/state_format/state_path.cpp
    src/state_format/state_record.cpp
    src/state_format/temporary_names.cpp
    src/state_format/title_names.cpp
    src/state_format/writer_hold.cpp
)
if(WIN32)
    target_sources(qn_state_format PRIVATE src/state_format/file_replace_windows.cpp
                                           src/state_format/writer_hold_windows.cpp)
else()
    target_sources(qn_state_format PRIVATE src/state_format/file_replace_posix.cpp
                                           src/state_format/writer_hold_posix.cpp)
endif()
target_include_directories(qn_state_format PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_compile_options(qn_state_format PRIVATE ${QN_MODULE_FLAGS})

# SimConnect: on Windows the simulator's own SimConnect.dll, reached through an import library
# made from our own .def; natively the stand-in's libSimConnect.so, which plays it.
add_library(qn_simconnect INTERFACE)
if(WIN32)
    find_program(QN_DLLTOOL NAMES i686-w64-mingw32-dlltool REQUIRED)
    set(simconnect_import ${CMAKE_BINARY_DIR}/libqn_simconnect_import.a)
    # Made in the build folder under a plain name: dlltool builds its symbol names from the
    # output's path, and a build path must never reach the binaries.
    add_custom_command(OUTPUT ${simconnect_import}
        COMMAND ${QN_DLLTOOL} --kill-at --input-def ${CMAKE_SOURCE_DIR}/src/platform/simconnect.def
                --output-lib libqn_simconnect_import.a
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
        DEPENDS src/platform/simconnect.def
        COMMENT "Making the SimConnect import library")
    add_custom_target(qn_simconnect_import DEPENDS ${simconnect_import})
    add_dependencies(qn_simconnect qn_simconnect_import)
    target_link_libraries(qn_simconnect INTERFACE ${simconnect_import})
else()
    target_link_libraries(qn_simconnect INTERFACE stf_simconnect)
endif()

# The settings file's reader: kernel32's own on Windows, which every program links; natively the
# stand-in's.
add_library(qn_profile INTERFACE)
if(NOT WIN32)
    target_link_libraries(qn_profile INTERFACE stf_profile)
endif()

# What the aircraft's install hands the module besides its title: the gauge parameter's avionics
# keywords and the trim-release button of Controls.ini, read through the settings file's reader.
# A library of its own, so that stf-sim's install check applies the module's own rules.
add_library(qn_install_settings STATIC
    src/registry/avionics_keywords.cpp
    src/controls/trim_release_binding.cpp
)
target_include_directories(qn_install_settings PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_compile_options(qn_install_settings PRIVATE ${QN_MODULE_FLAGS})
target_link_libraries(qn_install_settings PUBLIC qn_profile)

add_library(qn_module_code OBJECT
    src/module/exported_records.cpp
    src/module/element_routines.cpp
    src/gauge_services/element_list.cpp
    src/module/gauge_callback.cpp
    src/module/gauge_object.cpp
    src/module/module_lifecycle.cpp
    src/panel/panel_services.cpp
    src/registry/cockpit_state.cpp
    src/shared/simulation_start.cpp
    src/registry/cockpit_variables.cpp
    src/state_file/state_file.cpp
    src/gauge_services/avionics_options.cpp
    src/gauge_services/cockpit_sync.cpp
    src/module/service_handler.cpp
    src/controls/connection_state.cpp
    src/controls/connection.cpp
    src/controls/connection_dispatch.cpp
    src/controls/force_trim.cpp
    src/controls/trim_law.cpp
)
target_include_directories(qn_module_code PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_compile_options(qn_module_code PRIVATE ${QN_MODULE_FLAGS})
# The law's stick entries are inline in its header, so whatever calls them computes them: a test
# that links the module's code does its arithmetic as the module does.
target_compile_options(qn_module_code INTERFACE ${QN_MODULE_ARITHMETIC_FLAGS})
target_link_libraries(qn_module_code PUBLIC qn_state_format qn_install_settings qn_simconnect
                                            qn_profile)

add_library(QN_247_STF SHARED $<TARGET_OBJECTS:qn_module_code>)
target_link_libraries(QN_247_STF PRIVATE qn_state_format qn_install_settings qn_simconnect
                                         qn_profile)
set_target_properties(QN_247_STF PROPERTIES PREFIX "" OUTPUT_NAME QN_247_STF)

if(WIN32)
    enable_language(RC)
    # The bitmap is drawn by a program built for, and run on, the build machine.
    find_program(QN_HOST_CXX NAMES c++ g++ REQUIRED)
    set(bitmap_tool ${CMAKE_BINARY_DIR}/make_panel_bitmap)
    set(bitmap ${CMAKE_BINARY_DIR}/panel.bmp)
    add_custom_command(OUTPUT ${bitmap_tool}
        COMMAND ${QN_HOST_CXX} -std=c++17 -O2 -Wall -Wextra -Werror
                ${CMAKE_SOURCE_DIR}/src/module/resources/make_panel_bitmap.cpp -o ${bitmap_tool}
        DEPENDS src/module/resources/make_panel_bitmap.cpp
        COMMENT "Building the bitmap generator for the build machine")
    add_custom_command(OUTPUT ${bitmap}
        COMMAND ${bitmap_tool} ${bitmap}
        DEPENDS ${bitmap_tool}
        COMMENT "Drawing the gauge bitmap")
    set(PANEL_BITMAP ${bitmap})
    set(SIMCONNECT_MANIFEST ${CMAKE_SOURCE_DIR}/src/module/resources/simconnect_dependency.manifest)
    configure_file(src/module/resources/panel.rc.in ${CMAKE_BINARY_DIR}/panel.rc @ONLY)
    set_source_files_properties(${CMAKE_BINARY_DIR}/panel.rc PROPERTIES
                                OBJECT_DEPENDS "${bitmap};${SIMCONNECT_MANIFEST}")
    target_sources(QN_247_STF PRIVATE ${CMAKE_BINARY_DIR}/panel.rc
                                      src/module/resources/QN_247_STF.def)
    target_link_options(QN_247_STF PRIVATE
        -static -static-libgcc -static-libstdc++ -s
        -Wl,--no-insert-timestamp
        -Wl,--disable-auto-image-base -Wl,--image-base,0x10000000
        -Wl,--enable-stdcall-fixup)
endif()

# A Windows program that imports SimConnect.dll binds it as the module does, through the same
# side-by-side dependency (1: a program's own manifest), so that both find the one library the
# simulator provides and share it.
function(qn_bind_simconnect target)
    if(WIN32)
        set(rc ${CMAKE_BINARY_DIR}/simconnect_binding.rc)
        if(NOT EXISTS ${rc})
            file(WRITE ${rc} "1 24 \"${CMAKE_SOURCE_DIR}/src/module/resources/simconnect_dependency.manifest\"\n")
        endif()
        target_sources(${target} PRIVATE ${rc})
    endif()
endfunction()
