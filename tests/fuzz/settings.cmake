# fuzz_settings_file: any bytes as the settings file, through the module's trim-release binding
# and the stand-in profile reader it calls. Its seed corpus is corpus/settings_file.
#   cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_settings_file
#   cmake --build --preset fuzz --target run_fuzz_settings_file     # QN_FUZZ_SECONDS, default 30
# or by hand, for N seconds, new inputs kept in a folder of the build:
#   build/fuzz/fuzz_settings_file -max_total_time=N build/fuzz/corpus/settings_file \
#       tests/fuzz/corpus/settings_file
add_executable(fuzz_settings_file ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_settings_file.cpp
                                  ${CMAKE_SOURCE_DIR}/src/controls/trim_release_binding.cpp)
target_include_directories(fuzz_settings_file PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(fuzz_settings_file PRIVATE stf_profile)
target_link_options(fuzz_settings_file PRIVATE -fsanitize=fuzzer)
# The module's file as the module compiles it.
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/controls/trim_release_binding.cpp
                            PROPERTIES COMPILE_OPTIONS "${QN_MODULE_FLAGS}")

set(QN_FUZZ_SECONDS 30 CACHE STRING "How long each run_fuzz_* target fuzzes, in seconds")
set(settings_corpus ${CMAKE_BINARY_DIR}/corpus/settings_file)
set(settings_artifacts ${CMAKE_BINARY_DIR}/fuzz-artifacts/settings_file)
# Fails on any finding, which it leaves as a file in fuzz-artifacts/settings_file/.
add_custom_target(run_fuzz_settings_file
    COMMAND ${CMAKE_COMMAND} -E make_directory ${settings_corpus} ${settings_artifacts}
    COMMAND fuzz_settings_file -max_total_time=${QN_FUZZ_SECONDS} -print_final_stats=1
            -artifact_prefix=${settings_artifacts}/ ${settings_corpus}
            ${CMAKE_CURRENT_SOURCE_DIR}/corpus/settings_file
    DEPENDS fuzz_settings_file
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    USES_TERMINAL
    COMMENT "Fuzzing the settings file for ${QN_FUZZ_SECONDS} s")

# Every seed, and every regression case kept beside them, replayed once.
add_test(NAME fuzz.settings_file.corpus
         COMMAND fuzz_settings_file -runs=0 ${CMAKE_CURRENT_SOURCE_DIR}/corpus/settings_file)
