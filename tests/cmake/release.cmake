# The release settings, checked by configuring alone (no build): CMake runs the same check file the
# project's configure includes, and once the whole project with a developer-less default.
zembrio_add_test(tst_release_settings
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/release/tst_release_settings.cpp
    LABEL unit
    TIMEOUT 300
    ENV "ZEMBRIO_CMAKE=${CMAKE_COMMAND};ZEMBRIO_CMAKE_GENERATOR=${CMAKE_GENERATOR}")
