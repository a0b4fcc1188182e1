# Cross-building: the tools the build runs are built for the build machine, by its own
# compiler, in host-tools/ of the build tree, rather than for the target and run through an
# emulator. Defines the imported executables quarnel_skinpack and, with the tests,
# quarnel_tick_fit.
include(ExternalProject)
set(quarnel_host_tools ${PROJECT_BINARY_DIR}/host-tools)
ExternalProject_Add(quarnel_host_tools
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/cmake/host_tools
    BINARY_DIR ${quarnel_host_tools}
    CMAKE_ARGS
        -DQUARNEL_SOURCE_DIR=${PROJECT_SOURCE_DIR}
        -DQUARNEL_TEST_TOOLS=${QUARNEL_BUILD_TESTS}
        -DCMAKE_BUILD_TYPE=Release
        # The build machine's compiler, whatever the environment names for the target.
        -DCMAKE_CXX_COMPILER=c++
    INSTALL_COMMAND ""
    # Its sources are the program's: ninja looks at them on every build.
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${quarnel_host_tools}/quarnel_skinpack ${quarnel_host_tools}/quarnel_tick_fit)
foreach(tool quarnel_skinpack quarnel_tick_fit)
    add_executable(${tool} IMPORTED GLOBAL)
    set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${quarnel_host_tools}/${tool})
    add_dependencies(${tool} quarnel_host_tools)
endforeach()
