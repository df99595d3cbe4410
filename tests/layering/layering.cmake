# The layering the build holds the game to (cmake/GameLibraries.cmake): each
# probe compiles as a game source does; the first must build, the others
# must fail with the compiler naming the header (tests/layering/check.sh).
set(CRADLE_LAYERING_PROBES game_source includes_host includes_sdl includes_sdl_plain)
foreach(probe IN LISTS CRADLE_LAYERING_PROBES)
  add_library(layering_${probe} OBJECT EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tests/layering/${probe}.cpp)
  target_link_libraries(layering_${probe} PRIVATE cradle_game)
  cradle_compile_as_game(layering_${probe})
endforeach()
add_test(NAME layering COMMAND bash ${CMAKE_SOURCE_DIR}/tests/layering/check.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
