# Every test program runs through cmake/run-test, which gives it the offscreen Qt
# platform, a temporary home, settings, data and runtime directory of its own and
# the sanitizers' suppression files, so that plain `ctest` (also with --parallel)
# needs no environment.
set(KELMORTH_TEST_LAUNCHER ${CMAKE_SOURCE_DIR}/cmake/run-test)

# kelmorth_add_gtest(NAME [QAPP] SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l1 l2]
#                    [TIMEOUT SECONDS])
# A GoogleTest executable whose tests CTest discovers one by one. With QAPP the
# tests run inside a QApplication (for widgets) with settings and station
# directory in a private temporary folder. LABELS mark its tests for ctest -L/-LE
# ("long": plays hours of simulated reception; "slow": runs the simulator or a
# browser for many seconds), TIMEOUT gives each of them its own time limit.
function(kelmorth_add_gtest name)
    if(NOT KELMORTH_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "QAPP" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_QAPP)
        target_link_libraries(${name} PRIVATE ${ARG_LIBS} kelmorth_gtest_qapp_main GTest::gtest)
    else()
        target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
    endif()
    # Discovery and every test run go through the launcher.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${KELMORTH_TEST_LAUNCHER})
    set(properties)
    if(ARG_LABELS)
        list(APPEND properties LABELS "${ARG_LABELS}")
    endif()
    if(ARG_TIMEOUT)
        list(APPEND properties TIMEOUT ${ARG_TIMEOUT})
    endif()
    if(properties)
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
    else()
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
    endif()
endfunction()
