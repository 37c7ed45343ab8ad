# SPDX-License-Identifier: MIT
# Cross builds against a sysroot that scripts/sysroot.sh made from the
# target's own packages: headers, start files and libraries come from it
# alone. Debian's cross GCC searches its own target folder (/usr/TRIPLET, from
# the -cross packages) before any sysroot, and not the sysroot's C++ headers
# at all, so the standard folders are replaced by the sysroot's, in the order
# GCC itself uses natively (libstdc++'s #include_next needs it).
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=scripts/sysroot-toolchain.cmake \
#         -DKESTRIN_SYSROOT=DIR -DKESTRIN_TRIPLET=aarch64-linux-gnu ...
#
# (or both from the environment). The system name, processor and compiler
# are the caller's, as in any cross configuration.
foreach(name KESTRIN_SYSROOT KESTRIN_TRIPLET)
  if(NOT ${name})
    set(${name} "$ENV{${name}}")
  endif()
  if(NOT ${name})
    message(FATAL_ERROR "${name} is not set")
  endif()
  # try_compile reads this file again in a project of its own.
  set(ENV{${name}} "${${name}}")
endforeach()
set(root "${KESTRIN_SYSROOT}")
set(triplet "${KESTRIN_TRIPLET}")

# The compiler's version, from libgcc-N-dev in the sysroot.
file(GLOB gcc_dirs LIST_DIRECTORIES true "${root}/usr/lib/gcc/${triplet}/*")
list(LENGTH gcc_dirs gcc_count)
if(NOT gcc_count EQUAL 1)
  message(FATAL_ERROR "want one usr/lib/gcc/${triplet}/N in ${root}, found: ${gcc_dirs}")
endif()
get_filename_component(gcc_version "${gcc_dirs}" NAME)
set(gcc_dir "${root}/usr/lib/gcc/${triplet}/${gcc_version}")

set(CMAKE_SYSROOT "${root}")
set(CMAKE_LIBRARY_ARCHITECTURE "${triplet}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(include_flags -nostdinc)
foreach(dir "usr/include/c++/${gcc_version}" "usr/include/${triplet}/c++/${gcc_version}"
            "usr/include/c++/${gcc_version}/backward" "usr/lib/gcc/${triplet}/${gcc_version}/include"
            "usr/include/${triplet}" "usr/include")
  list(APPEND include_flags -isystem "${root}/${dir}")
endforeach()
string(JOIN " " CMAKE_CXX_FLAGS_INIT ${include_flags})
# -B: the start files (crt1.o, crtbegin.o) and libraries are looked up
# there first.
string(JOIN " " link_flags "-B${gcc_dir}/" "-B${root}/usr/lib/${triplet}/" "-B${root}/lib/${triplet}/")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${link_flags}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${link_flags}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${link_flags}")
