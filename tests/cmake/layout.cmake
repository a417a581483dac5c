# The layout check opens every page and sheet at two text sizes. It runs once per language, each run
# its own process (tst_layout is English), so that ctest runs the five side by side.
zembrio_add_test(tst_layout
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/layout/tst_layout.cpp
    LABEL ui
    TIMEOUT 300
    ENV "ZEMBRIO_LAYOUT_LANGUAGE=en")
get_test_property(tst_layout ENVIRONMENT _layout_environment)
foreach(_language es zh_Hans fa ru)
    add_test(NAME tst_layout_${_language} COMMAND tst_layout)
    set(_environment ${_layout_environment})
    list(TRANSFORM _environment REPLACE "^ZEMBRIO_LAYOUT_LANGUAGE=en$" "ZEMBRIO_LAYOUT_LANGUAGE=${_language}")
    set_tests_properties(tst_layout_${_language} PROPERTIES LABELS ui TIMEOUT 300 ENVIRONMENT "${_environment}")
endforeach()
