# Suites that run the native core stand-in (zembrio-fakecore) as a real process (tests/core/tst_*.cpp).
if(TARGET zembrio-fakecore)
    file(GLOB _core_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/core/tst_*.cpp)
    foreach(_test ${_core_tests})
        get_filename_component(_name ${_test} NAME_WE)
        zembrio_add_test(${_name} SOURCES ${_test} ${CMAKE_CURRENT_SOURCE_DIR}/core/core_harness.h LABEL unit
                         ENV "ZEMBRIO_CORE=$<TARGET_FILE:zembrio-fakecore>")
        target_include_directories(${_name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/core)
        add_dependencies(${_name} zembrio-fakecore)
    endforeach()
endif()
