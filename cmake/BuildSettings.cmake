# Deployment inputs, fixed when the application is built. Developer defaults point at the
# loopback stand-ins; a release build passes the real values on the cmake command line.

set(ZEMBRIO_BACKEND_BASE_URL "http://127.0.0.1:8787" CACHE STRING "Backend base URL")
set(ZEMBRIO_SERVER_GROUPS_MIRROR_1 "http://127.0.0.1:8787/mirror1/cfg.enc" CACHE STRING "First server-group mirror")
set(ZEMBRIO_SERVER_GROUPS_MIRROR_2 "http://127.0.0.1:8787/mirror2/cfg.enc" CACHE STRING "Second server-group mirror")
set(ZEMBRIO_PROBE_PATH "/api/v1/health" CACHE STRING "Backend path answering GET without authentication")
set(ZEMBRIO_DIRECT_WEB_PROBE_URL "http://127.0.0.1:8787/" CACHE STRING "Public web page probed directly")
set(ZEMBRIO_WEB_SEARCH_URL "http://127.0.0.1:8787/search?q=" CACHE STRING "Web search prefix; the query is appended")
set(ZEMBRIO_TELEGRAM_SUPPORT_URL "https://t.me/zembrio_support" CACHE STRING "Telegram support link")
set(ZEMBRIO_SUPPORT_EMAIL "support@zembrio.example" CACHE STRING "Support e-mail address")
set(ZEMBRIO_COMPANY_NAME "Zembrio" CACHE STRING "Company name shown in the about sheet")
set(ZEMBRIO_SECURE_STORE_SERVICE "run.qimo.zembrio" CACHE STRING "Service name in the OS credential store")

# The native core the client starts when none answers (one per user). A developer build starts none:
# the dev stack and the tests run the core they mean.
if(ZEMBRIO_DEVELOPER_BUILD)
    set(_zembrio_core_program "")
else()
    set(_zembrio_core_program "${CMAKE_INSTALL_PREFIX}/bin/zembrio-core")
endif()
set(ZEMBRIO_CORE_PROGRAM "${_zembrio_core_program}" CACHE FILEPATH "The core the client starts; empty: none")

# The server-group key. A developer build makes a random one once per build folder; a release build
# must be given the deployment's key.
if(NOT ZEMBRIO_SERVER_GROUPS_KEY_HEX)
    if(ZEMBRIO_DEVELOPER_BUILD)
        string(RANDOM LENGTH 64 ALPHABET "0123456789abcdef" _zembrio_dev_key)
        set(ZEMBRIO_SERVER_GROUPS_KEY_HEX "${_zembrio_dev_key}" CACHE STRING "Server-group key, 64 hex characters" FORCE)
    else()
        message(FATAL_ERROR "A release build needs -DZEMBRIO_SERVER_GROUPS_KEY_HEX=<64 hex characters>")
    endif()
endif()

# Folder holding the asset files server_groups.enc, device_public_key.hex and zembrio-ai-ca.crt.
# Empty in a developer build: the dev-key tool generates them into the build folder.
set(ZEMBRIO_ASSETS_DIR "" CACHE PATH "Folder with the deployment's asset files")

# A release build never ships with the stand-ins' loopback addresses or without its assets.
include(${CMAKE_CURRENT_LIST_DIR}/ReleaseSettings.cmake)
if(NOT ZEMBRIO_DEVELOPER_BUILD)
    zembrio_check_release_settings()
endif()

configure_file(${CMAKE_SOURCE_DIR}/cmake/build_config.h.in ${CMAKE_BINARY_DIR}/generated/build_config.h @ONLY)
