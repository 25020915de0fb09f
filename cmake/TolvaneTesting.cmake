# Test helpers shared by every layer.

# Qt under the offscreen platform wants a private runtime folder.
set(TOLVANE_TEST_RUNTIME_DIR "${CMAKE_BINARY_DIR}/xdg-runtime")
file(MAKE_DIRECTORY "${TOLVANE_TEST_RUNTIME_DIR}")
file(CHMOD "${TOLVANE_TEST_RUNTIME_DIR}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

set(TOLVANE_TEST_ENV
    "QT_QPA_PLATFORM=offscreen"
    "XDG_RUNTIME_DIR=${TOLVANE_TEST_RUNTIME_DIR}"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tools/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tools/tsan.supp:halt_on_error=1:second_deadlock_stack=1"
    "TOLVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    "TOLVANE_TESTDATA_DIR=${PROJECT_SOURCE_DIR}/testdata")

# Every TEST of `name` becomes its own ctest case, with the test environment and `labels`. The
# environment goes in through `env` as the tests' launcher, for both the listing and the runs:
# gtest_discover_tests keeps only the first entry of a list given as the ENVIRONMENT property.
# Tests that share a `lock` never run at the same time.
function(tolvane_discover_tests name labels lock)
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR /usr/bin/env ${TOLVANE_TEST_ENV})
    set(properties TIMEOUT 300)
    if(labels)
        list(APPEND properties LABELS "${labels}")
    endif()
    if(lock)
        list(APPEND properties RESOURCE_LOCK "${lock}")
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${properties})
endfunction()

# tolvane_add_gtest(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>] [LOCK <lock>])
# One GoogleTest executable with the test support. LABELS "threads" puts its tests in the
# ThreadSanitizer run (the tsan preset). Tests with the same LOCK run one at a time.
function(tolvane_add_gtest name)
    cmake_parse_arguments(ARG "" "LOCK" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name}
        PRIVATE ${ARG_LIBS} test_support GTest::gtest GTest::gtest_main GTest::gmock)
    tolvane_discover_tests(${name} "${ARG_LABELS}" "${ARG_LOCK}")
endfunction()

# tolvane_add_widget_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>]
#                         [LOCK <lock>])
# A GoogleTest executable whose main creates the QApplication first (offscreen platform), with the
# test main window and its driver.
function(tolvane_add_widget_test name)
    cmake_parse_arguments(ARG "" "LOCK" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/src/test_support/widget_test_main.cpp)
    target_link_libraries(${name}
        PRIVATE ${ARG_LIBS} window_test_support Qt6::Widgets Qt6::Test GTest::gtest GTest::gmock)
    tolvane_discover_tests(${name} "${ARG_LABELS}" "${ARG_LOCK}")
endfunction()
