# fuzz_settings_file: any bytes as the settings file, through the module's trim-release binding
# and the stand-in profile reader it calls. Its seed corpus is corpus/settings_file; in the
# normal builds the seeds are replayed once (fuzz.replay.fuzz_settings_file), and `make fuzz` runs
# it with the other targets. By hand, for N seconds:
#   cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_settings_file
#   tests/fuzz/run_fuzzers.sh --seconds N fuzz_settings_file
qn_fuzz_target(fuzz_settings_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_settings_file.cpp)
