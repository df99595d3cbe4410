# The game and the automation (the headless runner, the script language and
# its queries, which every host that plays scripts shares) with the pieces
# every host shares, on the engine
# libraries of the build that includes this (cmake/Engine.cmake): the
# desktop's and the web page's alike.
#
# The game reaches the platform only through the engine and the host bridge
# (game/toolkit/HostBridge.h), and the build holds it to that: its include
# root holds game/ alone beside the engine's, and every SDL header it could
# find instead refuses to compile. A game source that includes host/... or
# <SDL...> does not build (the layering test proves it, tests/layering/).
set(GAME_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/game-include)
file(MAKE_DIRECTORY ${GAME_INCLUDE_ROOT})
file(CREATE_LINK ${CMAKE_SOURCE_DIR}/game ${GAME_INCLUDE_ROOT}/game SYMBOLIC)
set(GAME_REFUSED_ROOT ${CMAKE_BINARY_DIR}/game-refused)
file(REMOVE_RECURSE ${GAME_REFUSED_ROOT})
set(sdl_headers)
foreach(dir IN LISTS CRADLE_SDL_INCLUDE_DIRS)
  file(GLOB found RELATIVE ${dir} ${dir}/SDL*.h)
  list(APPEND sdl_headers ${found})
endforeach()
list(REMOVE_DUPLICATES sdl_headers)
foreach(header IN LISTS sdl_headers)
  foreach(spelling IN ITEMS ${header} SDL2/${header})
    file(WRITE ${GAME_REFUSED_ROOT}/${spelling}
         "#error \"the game reaches the platform only through the engine and the host bridge, not <${spelling}>\"\n")
  endforeach()
endforeach()
# What compiles as game code: the game library, and the layering test's probes.
function(cradle_compile_as_game target)
  target_include_directories(${target} BEFORE PRIVATE ${GAME_REFUSED_ROOT})
endfunction()

file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/*.cpp)
add_library(cradle_game STATIC ${GAME_SOURCES})
target_include_directories(cradle_game PUBLIC ${GAME_INCLUDE_ROOT})
target_link_libraries(cradle_game PUBLIC eng)
cradle_compile_as_game(cradle_game)

# With it, what every host uses (host/shared/: the asset search, the
# launch options, the temporary folder, the fault report and stop signals,
# the host that records the game's calls), in the one library every host links.
file(GLOB AUTOMATION_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/automation/*.cpp
     ${CMAKE_SOURCE_DIR}/host/shared/*.cpp)
add_library(cradle_automation STATIC ${AUTOMATION_SOURCES})
target_include_directories(cradle_automation PUBLIC ${CMAKE_SOURCE_DIR})
# The scene queries answer in JSON (their header names its types), and the
# runner draws headless with the SDL device when a script needs pixels.
target_link_libraries(cradle_automation PUBLIC cradle_game eng_sdl cradle_json)
