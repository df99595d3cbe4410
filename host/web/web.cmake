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
add_compile_options(-Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -fexceptions)
add_link_options(-fexceptions)
if(CRADLE_WERROR)
  add_compile_options(-Werror)
endif()

# Headers only: nlohmann-json from Debian's package, through a folder of its
# own (the whole of /usr/include would bring the desktop's C library).
set(WEB_JSON_ROOT ${CMAKE_BINARY_DIR}/web-json-include)
file(MAKE_DIRECTORY ${WEB_JSON_ROOT})
file(CREATE_LINK /usr/include/nlohmann ${WEB_JSON_ROOT}/nlohmann SYMBOLIC)
add_library(cradle_json INTERFACE)
target_include_directories(cradle_json INTERFACE ${WEB_JSON_ROOT})
add_library(cradle_pugixml STATIC ${PUGIXML_SOURCE}/src/pugixml.cpp)
target_include_directories(cradle_pugixml PUBLIC ${PUGIXML_SOURCE}/src)
# emcc links SDL by path: -lSDL2 would ask for emscripten's SDL port.
add_library(cradle_sdl INTERFACE)
target_include_directories(cradle_sdl INTERFACE ${WEB_PREFIX}/include)
target_link_libraries(cradle_sdl INTERFACE ${WEB_PREFIX}/lib/libSDL2_image.a ${WEB_PREFIX}/lib/libSDL2_mixer.a
                                           ${WEB_PREFIX}/lib/libSDL2.a)
set(CRADLE_SDL_INCLUDE_DIRS ${WEB_PREFIX}/include/SDL2)

# The same engine, game and automation as the desktop's.
include(${CMAKE_SOURCE_DIR}/cmake/Engine.cmake)
include(${CMAKE_SOURCE_DIR}/cmake/GameLibraries.cmake)

# The placeholder pack, made as for the desktop (docs/assets.md), split into
# the page's packs (host/web/packs.cmake), which packs.js puts at /assets.
include(${CMAKE_SOURCE_DIR}/cmake/AssetPack.cmake)

# The page: index.html (host/web/page.html), page.js, and emcc's index.js,
# index.wasm, and the packs.
set(CRADLE_SITE ${CMAKE_BINARY_DIR}/site)
file(WRITE ${CMAKE_BINARY_DIR}/library-functions.json "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
file(GLOB WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/web/*.cpp)
add_executable(cradle_web ${WEB_SOURCES})
target_link_libraries(cradle_web PRIVATE cradle_automation)
add_dependencies(cradle_web assets)
include(${CMAKE_SOURCE_DIR}/host/web/packs.cmake)
set(WEB_PAGE_FILES ${CMAKE_SOURCE_DIR}/host/web/page.html ${CMAKE_SOURCE_DIR}/host/web/page.js
                   ${CMAKE_SOURCE_DIR}/host/web/page.css ${CMAKE_SOURCE_DIR}/host/web/store.js
                   ${CMAKE_SOURCE_DIR}/host/web/loader.js ${CMAKE_SOURCE_DIR}/host/web/packs.js
                   ${CMAKE_SOURCE_DIR}/host/web/install.js ${CMAKE_SOURCE_DIR}/host/web/sw.js
                   ${CMAKE_SOURCE_DIR}/host/web/manifest.webmanifest
                   ${CMAKE_SOURCE_DIR}/host/web/resolution.js)
set_target_properties(cradle_web PROPERTIES
  OUTPUT_NAME index SUFFIX .html RUNTIME_OUTPUT_DIRECTORY ${CRADLE_SITE}
  LINK_DEPENDS "${CMAKE_SOURCE_DIR}/host/web/page.html"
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
  "-sEXPORTED_FUNCTIONS=['_main','_cradle_command','_cradle_page_hidden','_cradle_scene','_cradle_locate','_cradle_frame_work','_cradle_frames','_cradle_store_changed','_cradle_drawing_lost','_cradle_drawing_restored','_cradle_pack_expected','_cradle_pack_arrived','_cradle_set_resolution','_cradle_popup']"
  "-sEXPORTED_RUNTIME_METHODS=['ccall','FS']"
  -sFORCE_FILESYSTEM=1
  --shell-file ${CMAKE_SOURCE_DIR}/host/web/page.html)
# The sizes and hashes page.js checks the downloads against (files.json).
add_custom_command(TARGET cradle_web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DSITE=${CRADLE_SITE} -P ${CMAKE_SOURCE_DIR}/host/web/files-manifest.cmake VERBATIM)
# The page's own files beside it; the tab's icon is the game's.
add_custom_target(web_page_files ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/host/web/page.js
          ${CMAKE_SOURCE_DIR}/host/web/page.css ${CMAKE_SOURCE_DIR}/host/web/store.js
          ${CMAKE_SOURCE_DIR}/host/web/loader.js ${CMAKE_SOURCE_DIR}/host/web/packs.js
          ${CMAKE_SOURCE_DIR}/host/web/resolution.js ${CRADLE_SITE}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CRADLE_ASSET_DIR}/cradle_icon.png ${CRADLE_SITE}/icon.png
  # Installing the page and playing offline (host/web/install.js, sw.js).
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/host/web/install.js
          ${CMAKE_SOURCE_DIR}/host/web/sw.js ${CMAKE_SOURCE_DIR}/host/web/manifest.webmanifest
          ${CRADLE_ASSET_DIR}/web_icon_192.png ${CRADLE_ASSET_DIR}/web_icon_512.png
          ${CRADLE_ASSET_DIR}/web_icon_maskable_512.png ${CRADLE_ASSET_DIR}/web_icon_apple_180.png ${CRADLE_SITE}
  DEPENDS cradle_web ${WEB_PAGE_FILES} VERBATIM)
# The list of the build's files with their hashes, which the service worker
# keeps (tools/web/build_files.py); made last, after every file of the site.
add_custom_target(web_build_files ALL
  COMMAND ${CRADLE_ASSET_PYTHON} ${CMAKE_SOURCE_DIR}/tools/web/build_files.py ${CRADLE_SITE}
  VERBATIM)
add_dependencies(web_build_files cradle_web web_page_files web_packs)
