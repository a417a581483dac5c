# Protocol tests of the backend stand-in: each starts the real zembrio-devbackend on port 0 with a
# temporary data folder and speaks HTTP to it. They do not link the client library.

add_library(zembrio_backend_test_harness STATIC
    ${CMAKE_SOURCE_DIR}/tests/backend/backend_harness.cpp ${CMAKE_SOURCE_DIR}/tests/backend/backend_harness.h)
target_include_directories(zembrio_backend_test_harness PUBLIC ${CMAKE_SOURCE_DIR}/tests/backend)
target_link_libraries(zembrio_backend_test_harness PUBLIC Qt6::Core Qt6::Network Qt6::Test OpenSSL::Crypto)

file(GLOB _backend_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/backend/tst_*.cpp)
foreach(_test ${_backend_tests})
    get_filename_component(_name ${_test} NAME_WE)
    add_executable(${_name} ${_test})
    target_link_libraries(${_name} PRIVATE zembrio_backend_test_harness zembrio_devbackend_core)
    add_dependencies(${_name} zembrio-devbackend)
    add_test(NAME ${_name} COMMAND ${_name})
    set_tests_properties(${_name} PROPERTIES
        LABELS unit
        TIMEOUT 180
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZEMBRIO_DEVBACKEND=$<TARGET_FILE:zembrio-devbackend>")
endforeach()
