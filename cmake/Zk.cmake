# Shared helpers for the project's targets.

# Precompiled Qt headers for a target that uses Qt widgets.
function(zk_qt_pch target)
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch_qt.h)
endfunction()

# Shared libraries bind their own symbols first, so that the copy of the shared helpers
# inside each deliverable uses that deliverable's string table and globals.
function(zk_bind_local target)
    target_link_options(${target} PRIVATE -Wl,-Bsymbolic)
    # clang links its sanitizer runtimes into the programs only: the libraries of a fuzzing build
    # leave those symbols to the program.
    if(NOT ZK_FUZZ)
        target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
endfunction()

# A GoogleTest executable of one area; TESTS are discovered for CTest.
# zk_test(NAME name SOURCES ... LIBS ... [LABELS ...])
function(zk_test)
    cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
    # Every test program fails a test in which a thread waits for the window thread while it holds a
    # lock the window thread takes too.
    add_executable(${T_NAME} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/platform/FailWaitsUnderUiLocks.cpp)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} zkplatform GTest::gtest GTest::gmock Threads::Threads)
    if(NOT T_LABELS)
        set(T_LABELS unit)
    endif()
    # GL tests draw on the X server they run under; the others need no display. The GL tests share
    # that server's screen (some read back what it shows), so even a parallel ctest runs them one
    # at a time.
    set(platform offscreen)
    set(display_lock)
    if("gl" IN_LIST T_LABELS)
        set(platform xcb)
        set(display_lock RESOURCE_LOCK x_display)
    endif()
    gtest_discover_tests(${T_NAME}
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS "${T_LABELS}" ENVIRONMENT "QT_QPA_PLATFORM=${platform}" TIMEOUT 300
                   ${display_lock})
endfunction()

# ThreadSanitizer build: every executable under dir (and its subfolders) carries the project's
# suppressions (cmake/TsanSuppressions.cpp).
function(zk_tsan_suppressions dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t ${targets})
        get_target_property(type ${t} TYPE)
        if(type STREQUAL "EXECUTABLE")
            target_sources(${t} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/TsanSuppressions.cpp)
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub ${subdirs})
        zk_tsan_suppressions(${sub})
    endforeach()
endfunction()
