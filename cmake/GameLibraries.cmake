# The game and the automation (the headless runner, the script language and
# its queries, which every host that plays scripts shares), on the engine
# library `eng` of the build that includes this: the desktop's and the web
# page's alike.
file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/*.cpp)
add_library(cradle_game STATIC ${GAME_SOURCES})
target_include_directories(cradle_game PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(cradle_game PUBLIC eng)

file(GLOB AUTOMATION_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/automation/*.cpp)
add_library(cradle_automation STATIC ${AUTOMATION_SOURCES})
target_link_libraries(cradle_automation PUBLIC cradle_game)
