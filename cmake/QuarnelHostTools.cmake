# Cross-building: the tools the build runs are built for the build machine, by its own
# compiler, in host-tools/ of the build tree, rather than for the target and run through an
# emulator. Defines the imported executable quarnel_skinpack.
include(ExternalProject)
set(quarnel_host_tools ${PROJECT_BINARY_DIR}/host-tools)
ExternalProject_Add(quarnel_host_tools
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/cmake/host_tools
    BINARY_DIR ${quarnel_host_tools}
    CMAKE_ARGS
        -DQUARNEL_SOURCE_DIR=${PROJECT_SOURCE_DIR}
        -DCMAKE_BUILD_TYPE=Release
        # The build machine's compiler, whatever the environment names for the target.
        -DCMAKE_CXX_COMPILER=c++
    INSTALL_COMMAND ""
    # Its sources are the program's: ninja looks at them on every build.
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${quarnel_host_tools}/quarnel_skinpack)
add_executable(quarnel_skinpack IMPORTED GLOBAL)
set_target_properties(quarnel_skinpack PROPERTIES
    IMPORTED_LOCATION ${quarnel_host_tools}/quarnel_skinpack)
add_dependencies(quarnel_skinpack quarnel_host_tools)
