# The web page (docs/web.md): the engine, the game, the automation and the
# web host built with emscripten into build-web/site/, a folder any static
# web server can serve. Included by the top CMakeLists.txt under emcmake:
#
#   emcmake cmake -S . -B build-web && cmake --build build-web
#
# The SDL libraries and pugixml come from Debian's source packages, built
# once into CRADLE_WEB_LIBRARIES (tools/web/libraries.sh).
if(NOT CMAKE_BUILD_TYPE OR CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
  set(CMAKE_BUILD_TYPE Release)
endif()
set(CRADLE_WEB_LIBRARIES ${CMAKE_BINARY_DIR}/libraries CACHE PATH "Where the browser builds of SDL2 and pugixml go")
execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/tools/web/libraries.sh ${CRADLE_WEB_LIBRARIES}
                RESULT_VARIABLE libraries_status)
if(NOT libraries_status EQUAL 0)
  message(FATAL_ERROR "The browser builds of SDL2, SDL2_image, SDL2_mixer and pugixml failed (logs in ${CRADLE_WEB_LIBRARIES})")
endif()
file(READ ${CRADLE_WEB_LIBRARIES}/pugixml-source PUGIXML_SOURCE)
string(STRIP "${PUGIXML_SOURCE}" PUGIXML_SOURCE)
set(WEB_PREFIX ${CRADLE_WEB_LIBRARIES}/prefix)

# Without exceptions every catch aborts the page: a damaged store or
# skeleton file must be caught as on the desktop.
add_compile_options(-Wall -Wextra -fexceptions)
add_link_options(-fexceptions)
if(CRADLE_WERROR)
  add_compile_options(-Werror)
endif()

# Headers only: nlohmann-json from Debian's package, through a folder of its
# own (the whole of /usr/include would bring the desktop's C library).
set(WEB_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${WEB_INCLUDE_ROOT})
file(CREATE_LINK /usr/include/nlohmann ${WEB_INCLUDE_ROOT}/nlohmann SYMBOLIC)
file(CREATE_LINK ${CMAKE_SOURCE_DIR}/engine ${WEB_INCLUDE_ROOT}/engine SYMBOLIC)

# The same sources as the desktop game, and emcc links SDL by path: -lSDL2
# would ask for emscripten's SDL port.
file(GLOB_RECURSE ENGINE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/*.cpp)
add_library(eng STATIC ${ENGINE_SOURCES} ${PUGIXML_SOURCE}/src/pugixml.cpp)
target_include_directories(eng PUBLIC ${WEB_INCLUDE_ROOT} ${WEB_PREFIX}/include PRIVATE ${PUGIXML_SOURCE}/src)
target_link_libraries(eng PUBLIC ${WEB_PREFIX}/lib/libSDL2_image.a ${WEB_PREFIX}/lib/libSDL2_mixer.a
                                 ${WEB_PREFIX}/lib/libSDL2.a)

include(${CMAKE_SOURCE_DIR}/cmake/GameLibraries.cmake)

# The placeholder pack, made as for the desktop (docs/assets.md), preloaded
# into the page's file system at /assets.
include(${CMAKE_SOURCE_DIR}/cmake/AssetPack.cmake)

# The page: index.html (host/web/page.html), page.js, and emcc's index.js,
# index.wasm and index.data (the pack).
set(CRADLE_SITE ${CMAKE_BINARY_DIR}/site)
file(WRITE ${CMAKE_BINARY_DIR}/library-functions.json "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
file(GLOB WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/web/*.cpp)
add_executable(cradle_web ${WEB_SOURCES})
target_link_libraries(cradle_web PRIVATE cradle_automation)
add_dependencies(cradle_web assets)
set(WEB_PAGE_FILES ${CMAKE_SOURCE_DIR}/host/web/page.html ${CMAKE_SOURCE_DIR}/host/web/page.js
                   ${CMAKE_SOURCE_DIR}/host/web/page.css ${CMAKE_SOURCE_DIR}/host/web/resolution.js)
set_target_properties(cradle_web PROPERTIES
  OUTPUT_NAME index SUFFIX .html RUNTIME_OUTPUT_DIRECTORY ${CRADLE_SITE}
  LINK_DEPENDS "${CRADLE_ASSET_STAMP};${CMAKE_SOURCE_DIR}/host/web/page.html"
  # emcc's JavaScript tools find Debian's acorn only through NODE_PATH.
  RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
target_link_options(cradle_web PRIVATE
  -sALLOW_MEMORY_GROWTH=1
  -sEXIT_RUNTIME=0
  # The minifier of this emscripten crashes on the page.
  -sMINIFY_HTML=0
  # SDL 2.26 calls these from JavaScript; without them no frame is drawn.
  # (From a file: CMake's link rule mangles a '$' on the command line.)
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/library-functions.json
  "-sEXPORTED_FUNCTIONS=['_main','_cradle_command','_cradle_page_hidden','_cradle_scene','_cradle_locate','_cradle_frame_work','_cradle_frames','_cradle_set_resolution','_cradle_popup']"
  "-sEXPORTED_RUNTIME_METHODS=['ccall','FS','IDBFS']"
  -lidbfs.js
  --shell-file ${CMAKE_SOURCE_DIR}/host/web/page.html
  --preload-file ${CRADLE_ASSET_DIR}@/assets
  --exclude-file ${CRADLE_ASSET_DIR}/.pack-contents)
# The page's own files beside it; the tab's icon is the game's.
add_custom_target(web_page_files ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/host/web/page.js
          ${CMAKE_SOURCE_DIR}/host/web/page.css ${CRADLE_SITE}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/host/web/resolution.js ${CRADLE_SITE}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CRADLE_ASSET_DIR}/cradle_icon.png ${CRADLE_SITE}/icon.png
  DEPENDS cradle_web ${WEB_PAGE_FILES} VERBATIM)
