# In a cross build the build-time tools (mkzip) must run on the build
# machine, not on the target: they come from a native build of the tools
# alone, made on the fly under host-tools/, or from VELMORA_HOST_TOOLS_DIR,
# a native build directory that holds them already.

set(VELMORA_HOST_TOOLS_DIR "" CACHE PATH "Native build directory holding mkzip (default: build it here)")

if(VELMORA_HOST_TOOLS_DIR)
  set(host_dir "${VELMORA_HOST_TOOLS_DIR}")
else()
  include(ExternalProject)
  set(host_dir "${CMAKE_BINARY_DIR}/host-tools")
  # The host build must not see the cross toolchain: it is configured
  # afresh with the build machine's own compilers.
  ExternalProject_Add(velmora_host_tools
    SOURCE_DIR "${CMAKE_SOURCE_DIR}"
    BINARY_DIR "${host_dir}"
    CMAKE_ARGS -DVELMORA_TOOLS_ONLY=ON -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS "${host_dir}/mkzip")
endif()

add_executable(mkzip IMPORTED GLOBAL)
set_target_properties(mkzip PROPERTIES IMPORTED_LOCATION "${host_dir}/mkzip")
if(TARGET velmora_host_tools)
  add_dependencies(mkzip velmora_host_tools)
endif()
