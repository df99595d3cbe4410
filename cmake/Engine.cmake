# The engine, once for the desktop's and the web page's build, on the
# libraries the build that includes this provides as targets: cradle_sdl
# (SDL2, SDL2_image, SDL2_mixer), cradle_pugixml and cradle_json.
#
# `eng` is the engine's interfaces and core. Its include root holds only
# engine/, so no engine file can include a game or host header; SDL is
# private to it (images decode with SDL_image), so nothing built on it sees
# SDL's headers. `eng_sdl` is its SDL back ends (render/sdl, audio/sdl,
# platform/): what a host links to draw, play and read input with SDL.
set(ENGINE_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/engine-include)
file(MAKE_DIRECTORY ${ENGINE_INCLUDE_ROOT})
file(CREATE_LINK ${CMAKE_SOURCE_DIR}/engine ${ENGINE_INCLUDE_ROOT}/engine SYMBOLIC)

file(GLOB_RECURSE ENGINE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/*.cpp)
set(ENGINE_SDL_SOURCES ${ENGINE_SOURCES})
list(FILTER ENGINE_SOURCES EXCLUDE REGEX "/engine/(render/sdl|audio/sdl|platform)/")
list(FILTER ENGINE_SDL_SOURCES INCLUDE REGEX "/engine/(render/sdl|audio/sdl|platform)/")

add_library(eng STATIC ${ENGINE_SOURCES})
target_include_directories(eng PUBLIC ${ENGINE_INCLUDE_ROOT})
# What the benchmarks and profiles print as the build they ran on.
target_compile_definitions(eng PRIVATE CRADLE_BUILD_TYPE="$<CONFIG>")
target_link_libraries(eng PRIVATE cradle_sdl cradle_json cradle_pugixml)
# The desktop's threads (the store's writes, the host's calls); the page has one.
if(TARGET Threads::Threads)
  target_link_libraries(eng PUBLIC Threads::Threads)
endif()

add_library(eng_sdl STATIC ${ENGINE_SDL_SOURCES})
target_link_libraries(eng_sdl PUBLIC eng cradle_sdl)
