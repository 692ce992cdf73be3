# Installs the build into a scratch prefix and checks what a desktop needs to offer the viewer
# in its menu: the programs, the menu entry pointing at an installed program, and its icon;
# and the example scripts.
# cmake -DBUILD_DIR=... -DPREFIX=... -P check_install.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}): ${err}")
endif()

set(desktop "${PREFIX}/share/applications/kelvane.desktop")
foreach(f bin/kelvane bin/kelvane-snapshot share/applications/kelvane.desktop
          share/kelvane/examples/pick-and-place.yaml share/kelvane/examples/robot-test.yaml
          share/kelvane/examples/cluster.yaml share/kelvane/examples/cluster-transfer.yaml
          share/kelvane/examples/front-end.yaml share/kelvane/examples/front-end-transfer.yaml
          share/kelvane/examples/cell-single-arm.yaml share/kelvane/examples/cell-dual-arm.yaml
          share/kelvane/examples/cell-single-arm-run.yaml
          share/kelvane/examples/cell-dual-arm-run.yaml)
  if(NOT EXISTS "${PREFIX}/${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

# The entry's keys, one per line, in its [Desktop Entry] group.
file(STRINGS "${desktop}" lines)
list(GET lines 0 group)
if(NOT group STREQUAL "[Desktop Entry]")
  message(FATAL_ERROR "${desktop} does not start with [Desktop Entry]")
endif()
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z]+)=(.*)$")
    set("key_${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
  endif()
endforeach()
foreach(key Type Name Exec Icon Categories)
  if(NOT DEFINED "key_${key}" OR "${key_${key}}" STREQUAL "")
    message(FATAL_ERROR "${desktop} has no ${key}")
  endif()
endforeach()
if(NOT key_Type STREQUAL "Application")
  message(FATAL_ERROR "${desktop}: Type is ${key_Type}")
endif()
string(REGEX REPLACE " .*" "" program "${key_Exec}")
if(NOT EXISTS "${PREFIX}/bin/${program}")
  message(FATAL_ERROR "${desktop}: Exec runs ${program}, which is not installed in bin")
endif()

# The icon: a PNG in the theme's folder for its size.
set(icon "${PREFIX}/share/icons/hicolor/256x256/apps/${key_Icon}.png")
if(NOT EXISTS "${icon}")
  message(FATAL_ERROR "icon ${key_Icon} is not installed as ${icon}")
endif()
file(READ "${icon}" head LIMIT 24 HEX)
string(SUBSTRING "${head}" 0 16 signature)
string(SUBSTRING "${head}" 32 16 size)
if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT size STREQUAL "0000010000000100")
  message(FATAL_ERROR "${icon} is no 256x256 PNG (${head})")
endif()

# The installed tool runs from its prefix, without a display.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                        "${PREFIX}/bin/kelvane-snapshot" --size 32x16 -o "${PREFIX}/check.png"
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS "${PREFIX}/check.png")
  message(FATAL_ERROR "the installed kelvane-snapshot failed (${rc}): ${err}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
