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
# needs no rewriting. orv.pc links the shared library, as Debian's packages'
# pkg-config files do; orv-static.pc the static libraries.
file(RELATIVE_PATH orv_pc_prefix /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" orv_pc_prefix "${orv_pc_prefix}")
set(orv_pc_sanitizer "")
if(ORV_SANITIZE)
  set(orv_pc_sanitizer " -fsanitize=address,undefined")
elseif(ORV_TSAN)
  set(orv_pc_sanitizer " -fsanitize=thread")
endif()

set(orv_pc_name orv)
set(orv_pc_description "${PROJECT_DESCRIPTION} (shared library)")
set(orv_pc_libs "-lorv${orv_pc_sanitizer}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/orv.pc.in ${PROJECT_BINARY_DIR}/orv.pc @ONLY)

set(orv_pc_name orv-static)
set(orv_pc_description "${PROJECT_DESCRIPTION} (static libraries)")
list(TRANSFORM orv_installed_libraries PREPEND -l OUTPUT_VARIABLE orv_pc_libs)
# The SPIR-V target's glslang (static libraries, in link order) and the Metal
# target's SPIRV-Cross; the CPU evaluator's threads: oneTBB's shared library.
list(APPEND orv_pc_libs -lSPIRV -lglslang-default-resource-limits -lglslang -lMachineIndependent -lOSDependent
                        -lGenericCodeGen -lOGLCompiler -lSPIRV-Tools-opt -lSPIRV-Tools -lspirv-cross-c-shared
                        -ltbb ${CMAKE_THREAD_LIBS_INIT})
list(JOIN orv_pc_libs " " orv_pc_libs)
string(APPEND orv_pc_libs "${orv_pc_sanitizer}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/orv.pc.in ${PROJECT_BINARY_DIR}/orv-static.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/orv.pc ${PROJECT_BINARY_DIR}/orv-static.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# What Debian asks of every package's documentation folder: the copyright in
# its machine-readable form, and the changelog, compressed as gzip -9n makes it.
set(ORV_PACKAGE_MAINTAINER "The orv developers <maintainers@users.noreply.c-seed-1717fcb9.example>"
  CACHE STRING "The Debian package's maintainer")
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
find_program(GZIP_EXECUTABLE gzip REQUIRED)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
  COMMAND sh -c "\"$1\" -9nc \"$2\" >\"$2.gz\"" sh ${GZIP_EXECUTABLE} ${PROJECT_BINARY_DIR}/changelog
  DEPENDS ${PROJECT_BINARY_DIR}/changelog
  VERBATIM)
add_custom_target(orv_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# A stripping install (cpack, `cmake --install --strip`) strips the command and
# the shared library whole; from the static libraries it takes the debugging
# information only, which they can be linked without.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(library ${orv_installed_libraries})
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug --enable-deterministic-archives
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/lib\${library}.a\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orv)
set(CPACK_PACKAGE_VENDOR "The orv developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The first line of the control file's Description is the summary above.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "orv reads a terrain document, a JSON graph of noise and arithmetic
modules, and writes a GLSL shader that computes its heights; it can also
render them into pictures and heightmaps. The package holds the command, its
manual page, and the library: the shared library liborv.so.0, the static
libraries, the headers under orv/, the CMake package (orv::orvlib) and the
pkg-config files orv and orv-static; and the Python module orv, for
python3.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORV_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared library's shlibs file, and the trigger that runs ldconfig after
# the package is installed or removed, as Debian wants it run. (CPack also
# writes postinst and postrm scripts that call ldconfig themselves: lintian's
# warning maintscript-calls-ldconfig.)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# As Debian ships programs and libraries: without their debugging information
# (see the install rule above for the static libraries).
set(CPACK_STRIP_FILES ON)
# dpkg-shlibdeps declares the packages of exactly the shared libraries that
# orv is linked with (with the renderer: EGL, libpng, OpenEXR).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(ORV_PYTHON)
  # The Python module needs numpy; orv.dask needs Dask and its scheduler.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3, python3-numpy")
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-dask, python3-distributed, python3-zarr")
endif()
include(CPack)
