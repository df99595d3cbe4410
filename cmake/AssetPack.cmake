# The game's pictures, sounds, particle effects and skeletons, made from
# assets/manifest into build/assets/ beside the game binary (docs/assets.md).
# The generator needs Pillow; prefer the system Python, where Debian's
# python3-pil lives, over whatever python3 comes first on PATH.
set(CRADLE_ASSET_DIR ${CMAKE_BINARY_DIR}/assets)
set(CRADLE_ASSET_STAMP ${CMAKE_BINARY_DIR}/assets.stamp)
if(NOT CRADLE_ASSET_PYTHON)
  find_program(CRADLE_PATH_PYTHON3 python3)
  foreach(candidate /usr/bin/python3 ${CRADLE_PATH_PYTHON3})
    if(EXISTS ${candidate})
      execute_process(COMMAND ${candidate} -c "import PIL"
                      RESULT_VARIABLE _cradle_has_pil OUTPUT_QUIET ERROR_QUIET)
      if(_cradle_has_pil EQUAL 0)
        set(CRADLE_ASSET_PYTHON ${candidate} CACHE FILEPATH "Python 3 with Pillow, for the asset pack")
        break()
      endif()
    endif()
  endforeach()
  if(NOT CRADLE_ASSET_PYTHON)
    # The generator itself then stops the build with the package to install.
    set(CRADLE_ASSET_PYTHON python3)
    message(WARNING "No Python 3 with Pillow found: install python3-pil to build the asset pack")
  endif()
endif()
file(GLOB CRADLE_ASSET_TOOLS CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/tools/make_assets.py ${CMAKE_SOURCE_DIR}/tools/assets/*.py)
# With file names written on the pictures, to tell them apart on screenshots.
option(CRADLE_ASSET_NAMES "Write each placeholder picture's file name on it" OFF)
set(CRADLE_ASSET_FLAGS)
if(CRADLE_ASSET_NAMES)
  set(CRADLE_ASSET_FLAGS --names)
endif()
add_custom_command(
  OUTPUT ${CRADLE_ASSET_STAMP}
  COMMAND ${CRADLE_ASSET_PYTHON} tools/make_assets.py ${CRADLE_ASSET_FLAGS} assets/manifest ${CRADLE_ASSET_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${CRADLE_ASSET_STAMP}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  DEPENDS ${CMAKE_SOURCE_DIR}/assets/manifest ${CRADLE_ASSET_TOOLS}
  COMMENT "Making the placeholder asset pack in ${CRADLE_ASSET_DIR}"
  VERBATIM)
add_custom_target(assets DEPENDS ${CRADLE_ASSET_STAMP})
