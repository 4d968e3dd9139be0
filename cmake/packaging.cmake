# What `cmake --install` adds beside the targets' own rules: the CMake package
# and the pkg-config file of the library; and the Debian package of the whole
# install tree (`cpack -G DEB`).
include(CMakePackageConfigHelpers)

set(orv_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/orv)
install(EXPORT orvTargets NAMESPACE orv:: DESTINATION ${orv_cmake_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/orvConfig.cmake.in ${PROJECT_BINARY_DIR}/orvConfig.cmake
  INSTALL_DESTINATION ${orv_cmake_dir})
# Before 1.0 a minor release may change the interface: 0.2 accepts 0.2.x only.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/orvConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/orvConfig.cmake ${PROJECT_BINARY_DIR}/orvConfigVersion.cmake
  DESTINATION ${orv_cmake_dir})

# The prefix is found from the file's own place, as the CMake package finds
# its own: a tree installed with --prefix, or by the Debian package under /usr,
# needs no rewriting.
file(RELATIVE_PATH orv_pc_prefix /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" orv_pc_prefix "${orv_pc_prefix}")
list(TRANSFORM orv_installed_libraries PREPEND -l OUTPUT_VARIABLE orv_pc_libs)
# The CPU evaluator's threads: oneTBB's shared library.
list(APPEND orv_pc_libs -ltbb ${CMAKE_THREAD_LIBS_INIT})
if(ORV_SANITIZE)
  list(APPEND orv_pc_libs -fsanitize=address,undefined)
elseif(ORV_TSAN)
  list(APPEND orv_pc_libs -fsanitize=thread)
endif()
list(JOIN orv_pc_libs " " orv_pc_libs)
configure_file(${CMAKE_CURRENT_LIST_DIR}/orv.pc.in ${PROJECT_BINARY_DIR}/orv.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/orv.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orv)
set(CPACK_PACKAGE_VENDOR "The orv developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The first line of the control file's Description is the summary above.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "orv reads a terrain document, a JSON graph of noise and arithmetic modules,
and writes a GLSL shader that computes its heights; it can also render them
into pictures and heightmaps. The package holds the command, its manual page,
and the static library with its header orv/orv.h, its CMake package
(orv::orvlib) and its pkg-config file.")
set(ORV_PACKAGE_MAINTAINER "The orv developers <maintainers@users.noreply.c-seed-1717fcb9.example>"
  CACHE STRING "The Debian package's maintainer")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORV_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# As Debian ships programs: without their debugging information.
set(CPACK_STRIP_FILES ON)
# dpkg-shlibdeps declares the packages of exactly the shared libraries that
# orv is linked with (with the renderer: EGL, libpng, OpenEXR).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
