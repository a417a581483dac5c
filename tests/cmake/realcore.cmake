# The real native core against a real VLESS server, both Debian's engine (tests/realcore/tst_*.cpp).
# They speak the channel with a small client of their own (test_channel.h), not the client library.
if(TARGET zembrio-core AND TARGET zembrio-devvless AND TARGET zembrio-devkeys)
    file(GLOB _realcore_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/realcore/tst_*.cpp)
    foreach(_test ${_realcore_tests})
        get_filename_component(_name ${_test} NAME_WE)
        add_executable(${_name} ${_test} ${CMAKE_CURRENT_SOURCE_DIR}/realcore/vless_world.h
                       ${CMAKE_CURRENT_SOURCE_DIR}/realcore/test_channel.h)
        target_include_directories(${_name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/realcore ${CMAKE_CURRENT_SOURCE_DIR}/core)
        target_link_libraries(${_name} PRIVATE zembrio_channel_server Qt6::Network Qt6::Sql Qt6::Test)
        add_dependencies(${_name} zembrio-core zembrio-devvless zembrio-devkeys)
        # The dev keys: the VLESS CA the core trusts.
        if(TARGET zembrio_dev_keys)
            add_dependencies(${_name} zembrio_dev_keys)
        endif()
        add_test(NAME ${_name} COMMAND ${_name})
        set_tests_properties(${_name} PROPERTIES
            LABELS unit
            TIMEOUT 300
            ENVIRONMENT "ZEMBRIO_REAL_CORE=$<TARGET_FILE:zembrio-core>;ZEMBRIO_DEVVLESS=$<TARGET_FILE:zembrio-devvless>;ZEMBRIO_DEVKEYS=$<TARGET_FILE:zembrio-devkeys>;ZEMBRIO_DEV_KEYS=${CMAKE_BINARY_DIR}/dev-keys")
    endforeach()
endif()
