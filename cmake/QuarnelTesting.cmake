# quarnel_add_test(<name> SOURCES ... [LIBRARIES ...] [OFFSCREEN] LABELS ... [TIMEOUT n]
#                  [WRAPPER command ...])
#
# One Qt Test executable run by ctest. OFFSCREEN runs it on Qt's offscreen platform,
# for widget tests that need no real display. WRAPPER runs it through a command that sets
# up its surroundings first, such as tests/e2e/with-x11.sh. Every test carries a label (unit,
# ui, e2e, audio, a11y), so that `ctest -L` can pick any of them.
function(quarnel_add_test name)
    cmake_parse_arguments(ARG "OFFSCREEN" "TIMEOUT" "SOURCES;LIBRARIES;LABELS;WRAPPER" ${ARGN})
    if(NOT ARG_LABELS)
        message(FATAL_ERROR "quarnel_add_test(${name}): every test needs LABELS")
    endif()
    get_property(checked DIRECTORY PROPERTY QUARNEL_LABELS_CHECKED)
    if(NOT checked)
        set_property(DIRECTORY PROPERTY QUARNEL_LABELS_CHECKED TRUE)
        cmake_language(DEFER CALL quarnel_require_test_labels)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test Quarnel::warnings ${ARG_LIBRARIES})
    # From Qt 6.7 the QTRY_ macros turn their timeout into a std::chrono count and store it in
    # an int inside their own body, which -Wconversion reports at every use. The tests' own
    # conversions are still checked where Qt is older (Debian 12's 6.4).
    # (On the sources, whose options come after the warnings the target links in.)
    if(Qt6_VERSION VERSION_GREATER_EQUAL 6.7)
        set_property(SOURCE ${ARG_SOURCES} APPEND PROPERTY COMPILE_OPTIONS -Wno-conversion)
    endif()
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
    # A cross-built test runs through the emulator (Wine for Windows), inside any wrapper.
    set(run $<TARGET_FILE:${name}>)
    if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
        set(run ${CMAKE_CROSSCOMPILING_EMULATOR} ${run})
    endif()
    add_test(NAME ${name} COMMAND ${ARG_WRAPPER} ${run})
    if(ARG_OFFSCREEN)
        set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT QT_QPA_PLATFORM=offscreen)
    endif()
    set_property(TEST ${name} PROPERTY LABELS ${ARG_LABELS})
    if(ARG_TIMEOUT)
        set_property(TEST ${name} PROPERTY TIMEOUT ${ARG_TIMEOUT})
    endif()
endfunction()

# Fails the configuration when a test of the current directory has no label, also one made with
# a plain add_test(). Runs at the end of every directory that adds a test through
# quarnel_add_test.
function(quarnel_require_test_labels)
    get_property(tests DIRECTORY PROPERTY TESTS)
    foreach(test IN LISTS tests)
        get_property(labels TEST ${test} PROPERTY LABELS)
        if(NOT labels)
            message(FATAL_ERROR "test ${test} in ${CMAKE_CURRENT_SOURCE_DIR} has no label")
        endif()
    endforeach()
endfunction()
