# End-to-end flows (tests/e2e/tst_*.cpp): each starts the backend stand-in, the native core (the real
# one over a VLESS server of its own, or the fault-injecting stand-in) and the real app (offscreen,
# inspector on a free port) in a temporary folder and drives the app through the inspector.
# Each test binary runs in its own D-Bus session with an unlocked keyring, so the real secure store works
# and parallel runs never share one.
if(ZEMBRIO_DEVELOPER_BUILD AND TARGET zembrio-devbackend AND TARGET zembrio-fakecore AND TARGET zembrio-core
   AND TARGET zembrio-devvless)
    add_library(zembrio_e2e_stack STATIC
        ${CMAKE_CURRENT_SOURCE_DIR}/e2e/e2e_stack.cpp ${CMAKE_CURRENT_SOURCE_DIR}/e2e/e2e_stack.h
        ${CMAKE_CURRENT_SOURCE_DIR}/e2e/inspector_client.cpp ${CMAKE_CURRENT_SOURCE_DIR}/e2e/inspector_client.h
        ${CMAKE_CURRENT_SOURCE_DIR}/support/notification_server.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/support/notification_server.h)
    target_include_directories(zembrio_e2e_stack PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/e2e ${CMAKE_CURRENT_SOURCE_DIR}
                               ${CMAKE_CURRENT_SOURCE_DIR}/realcore)
    # The keychain and SQL: tests read what the app stored (its credential store, chat.db).
    target_link_libraries(zembrio_e2e_stack PUBLIC Qt6::Core Qt6::Network Qt6::DBus Qt6::Sql Qt6::Test qt6keychain)

    set(_zembrio_devai_env "")
    if(TARGET zembrio-devai)
        set(_zembrio_devai_env "ZEMBRIO_DEVAI=$<TARGET_FILE:zembrio-devai>;")
    endif()
    set(_e2e_environment "QT_QPA_PLATFORM=offscreen;ZEMBRIO_IN_KEYRING_SESSION=0;ZEMBRIO_SOURCE_DIR=${CMAKE_SOURCE_DIR};ZEMBRIO_BUILD_DIR=${CMAKE_BINARY_DIR};ZEMBRIO_APP=$<TARGET_FILE:zembrio>;ZEMBRIO_DEVBACKEND=$<TARGET_FILE:zembrio-devbackend>;ZEMBRIO_CORE=$<TARGET_FILE:zembrio-fakecore>;ZEMBRIO_REAL_CORE=$<TARGET_FILE:zembrio-core>;ZEMBRIO_DEVVLESS=$<TARGET_FILE:zembrio-devvless>;ZEMBRIO_DEVKEYS=$<TARGET_FILE:zembrio-devkeys>;${_zembrio_devai_env}ZEMBRIO_DEV_KEYS=${CMAKE_BINARY_DIR}/dev-keys")
    # The main paths also run on a real X server (label display): the xcb platform with its default,
    # threaded render loop and window-system events, which offscreen never shows. tst_demo_display
    # runs only there: it starts the demo's own command line.
    set(ZEMBRIO_DISPLAY_E2E_TESTS tst_e2e_startup tst_e2e_signin tst_e2e_vpn tst_e2e_browser tst_e2e_chat
        tst_e2e_account tst_demo_display)
    file(GLOB _e2e_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/e2e/tst_*.cpp)
    foreach(_test ${_e2e_tests})
        get_filename_component(_name ${_test} NAME_WE)
        add_executable(${_name} ${_test})
        target_link_libraries(${_name} PRIVATE zembrio_e2e_stack)
        add_dependencies(${_name} zembrio zembrio-devbackend zembrio-fakecore zembrio-core zembrio-devvless
                         zembrio-devkeys)
        if(TARGET zembrio-devai)
            add_dependencies(${_name} zembrio-devai)
        endif()
        if(NOT _name STREQUAL "tst_demo_display")
            add_test(NAME ${_name} COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-keyring $<TARGET_FILE:${_name}>)
            set_tests_properties(${_name} PROPERTIES LABELS e2e TIMEOUT 300 ENVIRONMENT "${_e2e_environment}")
        endif()
        if(_name IN_LIST ZEMBRIO_DISPLAY_E2E_TESTS)
            set(_display_name ${_name}_display)
            if(_name STREQUAL "tst_demo_display")
                set(_display_name ${_name})
            endif()
            add_test(NAME ${_display_name}
                     COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-xvfb ${CMAKE_SOURCE_DIR}/scripts/with-keyring
                             $<TARGET_FILE:${_name}>)
            set_tests_properties(${_display_name} PROPERTIES LABELS display TIMEOUT 300
                                 ENVIRONMENT "${_e2e_environment};ZEMBRIO_E2E_PLATFORM=xcb")
        endif()
    endforeach()
endif()
