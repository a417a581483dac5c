# What a release build must be given: the deployment's own services, reached over HTTPS on public
# hosts, and every asset file. Included by BuildSettings.cmake; the tests also run it on its own:
#   cmake -DZEMBRIO_BACKEND_BASE_URL=... [-D...] -P cmake/ReleaseSettings.cmake

set(ZEMBRIO_ASSET_FILES server_groups.enc device_public_key.hex zembrio-ai-ca.crt)
set(ZEMBRIO_RELEASE_URL_SETTINGS
    ZEMBRIO_BACKEND_BASE_URL ZEMBRIO_SERVER_GROUPS_MIRROR_1 ZEMBRIO_SERVER_GROUPS_MIRROR_2
    ZEMBRIO_DIRECT_WEB_PROBE_URL ZEMBRIO_WEB_SEARCH_URL)

# Sets `out` to what is wrong with `url` as a public HTTPS address, or to nothing.
function(zembrio_public_https_problem url out)
    set(${out} "" PARENT_SCOPE)
    string(TOLOWER "${url}" lowered)
    if(NOT lowered MATCHES "^https://([^/?#]*)")
        set(${out} "is not an https:// URL" PARENT_SCOPE)
        return()
    endif()
    string(REGEX REPLACE "^.*@" "" host "${CMAKE_MATCH_1}")
    if(host MATCHES "^\\[([^]]*)\\]")
        set(host "${CMAKE_MATCH_1}")
    else()
        string(REGEX REPLACE ":[0-9]*$" "" host "${host}")
    endif()
    string(REGEX REPLACE "\\.$" "" host "${host}")
    if(host STREQUAL "")
        set(${out} "has no host" PARENT_SCOPE)
    elseif(host STREQUAL "localhost" OR host MATCHES "\\.localhost$" OR host MATCHES "^127\\."
           OR host MATCHES "^0+(\\.[0-9.]*)?$" OR host STREQUAL "::1" OR host STREQUAL "::"
           OR host MATCHES "^::ffff:(127|0+)\\." OR host MATCHES "^(0x[0-9a-f]+|[0-9]+)$")
        # The last form: one number, which resolvers read as an IPv4 address (2130706433 is 127.0.0.1).
        set(${out} "points at this computer (${host}), not at a public host" PARENT_SCOPE)
    endif()
endfunction()

# Fails the configure, naming every setting that is wrong, unless the release settings hold.
function(zembrio_check_release_settings)
    set(problems "")
    foreach(setting IN LISTS ZEMBRIO_RELEASE_URL_SETTINGS)
        zembrio_public_https_problem("${${setting}}" problem)
        if(problem)
            string(APPEND problems "\n  ${setting}=\"${${setting}}\" ${problem}")
        endif()
    endforeach()
    if(NOT ZEMBRIO_ASSETS_DIR)
        string(APPEND problems "\n  ZEMBRIO_ASSETS_DIR is not set")
    else()
        foreach(asset IN LISTS ZEMBRIO_ASSET_FILES)
            set(path "${ZEMBRIO_ASSETS_DIR}/${asset}")
            if(NOT EXISTS "${path}" OR IS_DIRECTORY "${path}")
                string(APPEND problems "\n  ZEMBRIO_ASSETS_DIR=\"${ZEMBRIO_ASSETS_DIR}\" lacks ${asset}")
            else()
                file(SIZE "${path}" size)
                if(size EQUAL 0)
                    string(APPEND problems "\n  ${path} is empty")
                endif()
            endif()
        endforeach()
    endif()
    if(problems)
        message(FATAL_ERROR
            "A release build needs the deployment's services on public https:// hosts and its asset "
            "files:${problems}\nPass the real values with -D<setting>=<value>; a developer build "
            "(-DZEMBRIO_DEVELOPER_BUILD=ON, the dev and asan presets) uses the loopback stand-ins.")
    endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    zembrio_check_release_settings()
    message(STATUS "release settings accepted")
endif()
