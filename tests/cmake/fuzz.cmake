# libFuzzer targets (tests/fuzz/fuzz_*.cpp), built only in a clang tree with ZEMBRIO_BUILD_FUZZERS (the
# asan preset), where the client library carries the coverage instrumentation the fuzzer steers by.
# Each target is one CTest test labelled `fuzz`: it replays its committed seeds and regression cases
# (tests/fuzz/corpus/<name>/), then fuzzes for ZEMBRIO_FUZZ_SECONDS (20 unless set) with its dictionary
# (tests/fuzz/dict/<name>.dict, else the dictionary named in the target's first line). New inputs go
# to <build>/fuzz/corpus/<name>, crashes to <build>/fuzz/crashes/.
option(ZEMBRIO_BUILD_FUZZERS "Build the libFuzzer targets (clang only)" OFF)
if(ZEMBRIO_BUILD_FUZZERS)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "ZEMBRIO_BUILD_FUZZERS needs clang (use the asan preset)")
    endif()
    file(GLOB _fuzz_targets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_*.cpp)
    foreach(_source ${_fuzz_targets})
        get_filename_component(_name ${_source} NAME_WE)
        add_executable(${_name} ${_source})
        target_include_directories(${_name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/fuzz)
        target_link_libraries(${_name} PRIVATE zembrio_test_support)
        target_link_options(${_name} PRIVATE -fsanitize=fuzzer)
        if(_name STREQUAL "fuzz_proxy_request") # the core stand-in's reader, compiled by source
            target_sources(${_name} PRIVATE ${CMAKE_SOURCE_DIR}/devtools/fakecore/proxy_request.cpp)
            target_include_directories(${_name} PRIVATE ${CMAKE_SOURCE_DIR}/devtools/fakecore)
        endif()
        if(_name STREQUAL "fuzz_tunnel_request") # the tunnel helper's reader, compiled by source
            target_sources(${_name} PRIVATE ${CMAKE_SOURCE_DIR}/core/tunneld/tunnel_request.cpp)
            target_include_directories(${_name} PRIVATE ${CMAKE_SOURCE_DIR}/core/tunneld)
        endif()
        add_test(NAME ${_name}
                 COMMAND ${CMAKE_SOURCE_DIR}/tests/fuzz/run-fuzzer $<TARGET_FILE:${_name}>
                         ${CMAKE_SOURCE_DIR}/tests/fuzz ${CMAKE_BINARY_DIR}/fuzz)
        set_tests_properties(${_name} PROPERTIES
            LABELS fuzz
            TIMEOUT 7200
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endforeach()
endif()
