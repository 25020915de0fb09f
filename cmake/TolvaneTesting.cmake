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
    "TOLVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    "TOLVANE_TESTDATA_DIR=${PROJECT_SOURCE_DIR}/testdata")

# tolvane_add_gtest(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable; every TEST becomes its own ctest case.
function(tolvane_add_gtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "${TOLVANE_TEST_ENV}" TIMEOUT 300)
endfunction()

# tolvane_add_widget_test(<name> SOURCES <files...> LIBS <targets...>)
# A GoogleTest executable whose main creates the QApplication first (offscreen platform).
function(tolvane_add_widget_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/src/test_support/widget_test_main.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Widgets Qt6::Test GTest::gtest GTest::gmock)
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "${TOLVANE_TEST_ENV}" TIMEOUT 300)
endfunction()
