# The tunnel helper (core/tunneld): its request reader on its own (tests/tunnel/tst_tunnel_request.cpp),
# and the system-wide tunnel end to end inside network namespaces each test makes and removes
# (tst_tunnel_netns: the real core, the helper, a VLESS server and targets). Without the rights to make
# namespaces the latter skips with one line (QSKIP) and exits 77, which CTest reports as skipped.
if(TARGET zembrio-tunneld)
    add_executable(tst_tunnel_request ${CMAKE_CURRENT_SOURCE_DIR}/tunnel/tst_tunnel_request.cpp)
    target_link_libraries(tst_tunnel_request PRIVATE zembrio_engine Qt6::Test)
    add_test(NAME tst_tunnel_request COMMAND tst_tunnel_request)
    set_tests_properties(tst_tunnel_request PROPERTIES LABELS unit TIMEOUT 60)
    # The check that a tunnel carries (the core's and the helper's), against a stand-in socket.
    add_executable(tst_tunnel_probe ${CMAKE_CURRENT_SOURCE_DIR}/tunnel/tst_tunnel_probe.cpp)
    target_link_libraries(tst_tunnel_probe PRIVATE zembrio_engine Qt6::Test)
    add_test(NAME tst_tunnel_probe COMMAND tst_tunnel_probe)
    set_tests_properties(tst_tunnel_probe PROPERTIES LABELS unit TIMEOUT 60)
endif()
if(TARGET zembrio-tunneld AND TARGET zembrio-core AND TARGET zembrio-devvless AND TARGET zembrio-devkeys)
    add_executable(tst_tunnel_netns ${CMAKE_CURRENT_SOURCE_DIR}/tunnel/tst_tunnel_netns.cpp
                   ${CMAKE_CURRENT_SOURCE_DIR}/tunnel/netns_pair.h ${CMAKE_CURRENT_SOURCE_DIR}/tunnel/tunnel_world.h)
    target_link_libraries(tst_tunnel_netns PRIVATE zembrio_channel_server Qt6::Network Qt6::Test)
    add_dependencies(tst_tunnel_netns zembrio-tunneld zembrio-core zembrio-devvless zembrio-devkeys)
    if(TARGET zembrio_dev_keys)
        add_dependencies(tst_tunnel_netns zembrio_dev_keys)
    endif()
    add_test(NAME tst_tunnel_netns COMMAND tst_tunnel_netns)
    set_tests_properties(tst_tunnel_netns PROPERTIES
        LABELS unit
        TIMEOUT 400
        SKIP_RETURN_CODE 77
        ENVIRONMENT "ZEMBRIO_TUNNELD=$<TARGET_FILE:zembrio-tunneld>;ZEMBRIO_REAL_CORE=$<TARGET_FILE:zembrio-core>;ZEMBRIO_DEVVLESS=$<TARGET_FILE:zembrio-devvless>;ZEMBRIO_DEVKEYS=$<TARGET_FILE:zembrio-devkeys>;ZEMBRIO_DEV_KEYS=${CMAKE_BINARY_DIR}/dev-keys")
endif()
