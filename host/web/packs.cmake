# The page's asset packs (tools/web/make_packs.py, docs/web.md): the asset
# folder split into a first pack and one pack a level, pictures recompressed
# losslessly and stored once, into site/packs/ with site/packs.json. A real
# asset folder given as CRADLE_WEB_ASSETS goes in front of the placeholder
# pack, file by file, as --assets does on the desktop.
set(CRADLE_WEB_ASSETS "" CACHE PATH "A real asset folder for the page's packs, in front of the placeholder pack")
set(CRADLE_PACKS_STAMP ${CMAKE_BINARY_DIR}/packs.stamp)
file(GLOB CRADLE_PACK_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/*/*.cpp ${CMAKE_SOURCE_DIR}/game/*/*.h)
set(CRADLE_PACK_FOLDERS ${CRADLE_ASSET_DIR})
set(CRADLE_PACK_DEPENDS ${CRADLE_ASSET_STAMP})
if(CRADLE_WEB_ASSETS)
  file(GLOB CRADLE_WEB_ASSET_FILES CONFIGURE_DEPENDS ${CRADLE_WEB_ASSETS}/*)
  set(CRADLE_PACK_FOLDERS ${CRADLE_WEB_ASSETS} ${CRADLE_ASSET_DIR})
  list(APPEND CRADLE_PACK_DEPENDS ${CRADLE_WEB_ASSET_FILES})
endif()
add_custom_command(
  OUTPUT ${CRADLE_PACKS_STAMP}
  COMMAND ${CRADLE_ASSET_PYTHON} tools/web/make_packs.py --manifest assets/manifest --source .
          --cache ${CMAKE_BINARY_DIR}/squeezed ${CRADLE_SITE} ${CRADLE_PACK_FOLDERS}
  COMMAND ${CMAKE_COMMAND} -E touch ${CRADLE_PACKS_STAMP}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  DEPENDS ${CRADLE_PACK_DEPENDS} ${CMAKE_SOURCE_DIR}/tools/web/make_packs.py ${CMAKE_SOURCE_DIR}/assets/manifest
          ${CRADLE_ASSET_TOOLS} ${CRADLE_PACK_SOURCES}
  COMMENT "Splitting the asset pack into the page's packs"
  VERBATIM)
add_custom_target(web_packs ALL DEPENDS ${CRADLE_PACKS_STAMP})
add_dependencies(web_packs assets)
