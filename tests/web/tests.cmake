# The browser tests of the web page (label "web", docs/web.md), on the page
# built into CRADLE_WEB_BUILD/site (tools/web/build.sh, which also installs
# their playwright-core into CRADLE_WEB_BUILD/web-tests). test.sh sets it.
set(CRADLE_WEB_BUILD "" CACHE PATH "The web build whose page the browser tests open (empty: no browser tests)")
if(CRADLE_TESTS AND CRADLE_WEB_BUILD)
  set(web_tests ${CMAKE_SOURCE_DIR}/tests/web/web-tests.cjs)
  set(web_site ${CRADLE_WEB_BUILD}/site)
  set(web_environment "NODE_PATH=${CRADLE_WEB_BUILD}/web-tests/node_modules")

  # Every e2e script plays through the page's automation as it plays headless;
  # a `restart` (a new process) has no page counterpart.
  file(GLOB web_scripts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/*.script)
  foreach(script IN LISTS web_scripts)
    file(STRINGS ${script} restart_lines REGEX "^[ ]*restart")
    if(restart_lines)
      continue()
    endif()
    get_filename_component(name ${script} NAME_WE)
    add_test(NAME web.e2e.${name} COMMAND node ${web_tests} ${web_site} script ${script})
  endforeach()

  add_test(NAME web.title-screenshot COMMAND node ${web_tests} ${web_site} title-screenshot $<TARGET_FILE:cradle>)
  add_test(NAME web.store-reload COMMAND node ${web_tests} ${web_site} store-reload)
  add_test(NAME web.real-time-play COMMAND node ${web_tests} ${web_site} real-time-play)
  include(${CMAKE_CURRENT_LIST_DIR}/resilience.cmake)
  # The packs (host/web/packs.js): the title before the level packs, a level
  # waiting for its pack, and every file a level opens in its pack.
  set(pack_tests ${CMAKE_SOURCE_DIR}/tests/web/pack-tests.cjs)
  add_test(NAME web.packs-split COMMAND node ${pack_tests} ${web_site} split)
  add_test(NAME web.packs-level-waits COMMAND node ${pack_tests} ${web_site} level-waits)
  add_test(NAME web.packs-contents COMMAND node ${pack_tests} ${web_site} contents ${CMAKE_SOURCE_DIR}/tests/e2e)
  # A tablet's game: the same checks in the three engines (Firefox and
  # WebKit on a display of their own), and Chromium's offline start,
  # worker, manifest, upright tablet, fullscreen button and store time limit.
  add_test(NAME web.firefox COMMAND node ${CMAKE_SOURCE_DIR}/tests/web/firefox.cjs ${web_site})
  add_test(NAME web.webkit COMMAND node ${CMAKE_SOURCE_DIR}/tests/web/webkit.cjs ${web_site})
  foreach(check engine offline worker-update manifest portrait fullscreen store-time-limit)
    add_test(NAME web.chromium.${check} COMMAND node ${CMAKE_SOURCE_DIR}/tests/web/chromium-install.cjs ${web_site} ${check})
  endforeach()
  foreach(test IN ITEMS resolution-follows-load resolution-fixed)
    add_test(NAME web.${test} COMMAND node ${web_tests} ${web_site} ${test})
  endforeach()
  # It measures the page's frame rate: no other test may share the cores.
  set_tests_properties(web.resolution-follows-load PROPERTIES RUN_SERIAL TRUE)

  get_property(all_tests DIRECTORY PROPERTY TESTS)
  list(FILTER all_tests INCLUDE REGEX "^web\\.")
  set_tests_properties(${all_tests} PROPERTIES LABELS web TIMEOUT 300
                       ENVIRONMENT "${web_environment};SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
  # The headless half of the comparison opens the GL device.
  set_tests_properties(web.title-screenshot PROPERTIES LABELS "web;gl")
endif()
