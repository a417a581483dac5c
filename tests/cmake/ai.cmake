# Suites that run the AI-server stand-in (zembrio-devai, a real IRC server) as a process of its own.
if(TARGET zembrio-devai AND TARGET zembrio-devkeys)
    file(GLOB _ai_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ai/tst_*.cpp)
    foreach(_test ${_ai_tests})
        get_filename_component(_name ${_test} NAME_WE)
        # Floods (of lines, of a connection's answers) take a while on a loaded machine, and longer in
        # the sanitizer tree: those suites get more time.
        set(_timeout 120)
        if(_name STREQUAL "tst_chat_flood" OR _name STREQUAL "tst_irc_service")
            set(_timeout 300)
        endif()
        # The gateway records into the backend stand-in's database, which its tests read directly.
        zembrio_add_test(${_name} SOURCES ${_test} ${CMAKE_CURRENT_SOURCE_DIR}/ai/devai_harness.h LABEL unit
                         TIMEOUT ${_timeout} LIBS zembrio_devbackend_core
                         ENV "ZEMBRIO_DEVAI=$<TARGET_FILE:zembrio-devai>;ZEMBRIO_DEVKEYS_TOOL=$<TARGET_FILE:zembrio-devkeys>;ZEMBRIO_DEV_KEYS=${CMAKE_BINARY_DIR}/dev-keys")
        target_include_directories(${_name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/ai)
        add_dependencies(${_name} zembrio-devai zembrio-devkeys)
    endforeach()
endif()
