# Included by the top-level CMakeLists.txt under Emscripten's toolchain
# (emcmake): builds web/orv.js and web/orv.wasm from the library and
# web/wasm/bindings.cpp. The system's header-only libraries are reached
# through a folder of their own, so that the rest of /usr/include (the host's
# C library) stays out of Emscripten's sysroot.
set(orv_system_headers ${CMAKE_BINARY_DIR}/system-headers)
file(MAKE_DIRECTORY ${orv_system_headers})
foreach(folder boost rapidjson)
  if(NOT EXISTS /usr/include/${folder})
    message(FATAL_ERROR "The WebAssembly build needs /usr/include/${folder} (libboost-dev, rapidjson-dev)")
  endif()
  file(CREATE_LINK /usr/include/${folder} ${orv_system_headers}/${folder} SYMBOLIC)
endforeach()
add_library(Boost::headers INTERFACE IMPORTED)
set_target_properties(Boost::headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${orv_system_headers})
set(RAPIDJSON_INCLUDE_DIR ${orv_system_headers})
# No threads in the page: the CPU evaluator runs its blocks on the calling
# thread (cpu/blockscheduler.cpp), so oneTBB and the threads library are empty.
add_compile_definitions(ORV_CPU_WITHOUT_TBB)
# Its C++ library has no floating-point to_chars and from_chars
# (codegen/floatliteral.cpp writes and reads with the C library's).
add_compile_definitions(ORV_NO_FLOAT_CHARCONV)
add_library(TBB::tbb INTERFACE IMPORTED)
add_library(Threads::Threads INTERFACE IMPORTED)

# Exceptions stay on: the library reports a document too large for memory
# (std::bad_alloc) and the evaluator's refusals by them.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
set(ORV_WASM_OUTPUT_DIRECTORY ${PROJECT_SOURCE_DIR}/web CACHE PATH "Where orv.js and orv.wasm are written: the page's folder")
set(ORV_RENDER OFF)
# No glslang or SPIRV-Cross for the page: it has no spirv or msl target.
set(ORV_COMPUTE_SHADERS OFF)
set(ORV_WITH_GL OFF)
include(GNUInstallDirs)
add_subdirectory(orvlib)
add_subdirectory(web/wasm)
