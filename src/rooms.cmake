# SPDX-License-Identifier: MIT
# The rooms: each sub-folder of a floor is a library, and each names the
# rooms it stands on, once, here. A room's headers sit under an include root
# of their own (a link in the build tree), which only the rooms that link it
# see: an include that climbs, or that reaches a room not linked, does not
# compile. PUBLIC: the room's headers include that room's; PRIVATE: only its
# sources do.
function(kestrin_room room)
  cmake_parse_arguments(ROOM "" "" "PUBLIC;PRIVATE" ${ARGN})
  string(REPLACE "/" "_" target "kestrin_${room}")
  set(root "${PROJECT_BINARY_DIR}/rooms/${target}")
  get_filename_component(floor "${root}/${room}" DIRECTORY)
  file(MAKE_DIRECTORY "${floor}")
  file(CREATE_LINK "${PROJECT_SOURCE_DIR}/src/${room}" "${root}/${room}" SYMBOLIC)
  file(GLOB sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/${room}/*.cpp")
  add_library(${target} STATIC ${sources})
  kestrin_target(${target})
  target_include_directories(${target} PUBLIC "${root}")
  foreach(scope PUBLIC PRIVATE)
    foreach(dependency ${ROOM_${scope}})
      string(REPLACE "/" "_" dependency_target "kestrin_${dependency}")
      target_link_libraries(${target} ${scope} ${dependency_target})
    endforeach()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY KESTRIN_ROOMS ${target})
endfunction()

# Platform: the host, bottom room first.
kestrin_room(platform/base)
kestrin_room(platform/process PUBLIC platform/base)
kestrin_room(platform/terminfo)
kestrin_room(platform/charset PUBLIC platform/terminfo)
kestrin_room(platform/keyboard PUBLIC platform/charset platform/terminfo
             PRIVATE platform/base platform/process)
kestrin_room(platform/terminal PUBLIC platform/base platform/charset platform/keyboard
             platform/terminfo PRIVATE platform/process)
kestrin_room(platform/files PUBLIC platform/base PRIVATE platform/process)

# libtinfo reads the terminal's terminfo entry; its headers come with
# libncurses-dev and are the same for every architecture. A cross build that
# has only the target's runtime package names its library by the soname:
#   -DKESTRIN_TINFO_LIBRARY=/usr/lib/s390x-linux-gnu/libtinfo.so.6
set(KESTRIN_TINFO_LIBRARY "" CACHE FILEPATH "libtinfo to link (empty: find it)")
if(NOT KESTRIN_TINFO_LIBRARY)
  find_library(KESTRIN_TINFO_FOUND NAMES tinfo REQUIRED)
  set(KESTRIN_TINFO_LIBRARY ${KESTRIN_TINFO_FOUND})
endif()
target_link_libraries(kestrin_platform_terminfo PRIVATE ${KESTRIN_TINFO_LIBRARY})

# Console: the run-time services.
kestrin_room(console/errors PUBLIC platform/base)
kestrin_room(console/numbers PUBLIC console/errors)
kestrin_room(console/screen PUBLIC console/errors platform/base
             PRIVATE platform/charset platform/keyboard platform/process platform/terminal)
kestrin_room(console/channel PUBLIC console/errors console/numbers
             PRIVATE console/screen platform/files platform/process)
kestrin_room(console/stop PUBLIC console/errors
             PRIVATE console/channel console/screen platform/process platform/terminal)
kestrin_room(console/input PUBLIC console/errors console/numbers
             PRIVATE console/screen console/stop platform/keyboard platform/process)
if(KESTRIN_EXTENDED_BACKEND STREQUAL "soft")
  target_compile_definitions(kestrin_console_numbers PUBLIC KESTRIN_EXTENDED_SOFT)
else()
  target_compile_definitions(kestrin_console_numbers PUBLIC KESTRIN_EXTENDED_X87)
endif()

# App: the tube data entry. The tube and its two files stand below the
# screens, the tools and the search; main wires the rest together.
kestrin_room(app/tube PUBLIC console/errors PRIVATE console/channel console/input console/numbers
             console/screen)
kestrin_room(app/entry PUBLIC app/tube PRIVATE console/channel console/input console/screen
             console/stop)
kestrin_room(app/tube_model)
kestrin_room(app/spice)
kestrin_room(app/tube_check PUBLIC app/spice app/tube app/tube_model PRIVATE console/channel
             console/errors console/numbers console/screen)
kestrin_room(app/plot PUBLIC app/tube app/tube_model PRIVATE app/tube_check console/channel
             console/numbers console/screen)
kestrin_room(app/answer_search PUBLIC app/tube PRIVATE console/errors console/numbers)
kestrin_room(app/answers PUBLIC app/tube console/input PRIVATE app/answer_search app/tube_check
             console/channel console/errors console/numbers console/screen console/stop)

add_executable(kestrin "${PROJECT_SOURCE_DIR}/src/app/main.cpp")
kestrin_target(kestrin)
target_link_libraries(kestrin PRIVATE kestrin_app_answers kestrin_app_entry kestrin_app_plot
                      kestrin_app_tube_check
                      kestrin_app_tube kestrin_console_channel
                      kestrin_console_screen kestrin_console_stop)
target_compile_definitions(kestrin PRIVATE KESTRIN_VERSION="${PROJECT_VERSION}")

# Every room, for the tests, benchmarks and fuzz targets, which look at each.
get_property(rooms GLOBAL PROPERTY KESTRIN_ROOMS)
add_library(kestrin_all INTERFACE)
target_link_libraries(kestrin_all INTERFACE ${rooms})
