# The core and the runner compiled once more, to WebAssembly with emscripten,
# in a build of their own (build/wasm, configured by emcmake cmake), so that
# this form cannot rot: a few of the runner's tests run it under node.
#
# Debian's emscripten ships its system libraries prebuilt in a frozen cache;
# nothing is built into or written outside the build folders. Its tools run
# JavaScript that needs Debian's node modules (NODE_PATH).
find_program(PARTIKUM_EMCMAKE emcmake REQUIRED)
find_program(PARTIKUM_NODE node REQUIRED)
include(ExternalProject)
# Under make the inner build shares the outer one's job slots.
if(CMAKE_GENERATOR MATCHES "Make")
  set(PARTIKUM_EM_BUILD ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs $(MAKE) -C ${CMAKE_BINARY_DIR}/wasm)
else()
  cmake_host_system_information(RESULT PARTIKUM_CORES QUERY NUMBER_OF_LOGICAL_CORES)
  set(PARTIKUM_EM_BUILD ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR}/wasm --parallel ${PARTIKUM_CORES})
endif()
set(PARTIKUM_WASM_DIR ${CMAKE_BINARY_DIR}/wasm)
set(PARTIKUM_EM_ENV ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
ExternalProject_Add(partikum_wasm
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${PARTIKUM_WASM_DIR}
  PREFIX ${CMAKE_BINARY_DIR}/wasm-ep
  CONFIGURE_COMMAND ${PARTIKUM_EM_ENV} ${PARTIKUM_EMCMAKE} ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR}
    -B ${PARTIKUM_WASM_DIR} -DCMAKE_BUILD_TYPE=Release -DPARTIKUM_WEB_DIR=${CMAKE_BINARY_DIR}/web
  BUILD_COMMAND ${PARTIKUM_EM_BUILD}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  USES_TERMINAL_BUILD OFF)
set(PARTIKUM_WASM_BATCH ${PARTIKUM_WASM_DIR}/partikum-batch)

# make install puts both forms of the page under share/partikum/web.
include(GNUInstallDirs)
set(PARTIKUM_WEB_FILES index.html partikum.js partikum.wasm partikum.html app.js worker.js partikum.css manual.html)
foreach(f ${PARTIKUM_WEB_FILES})
  install(FILES ${CMAKE_BINARY_DIR}/web/${f} DESTINATION ${CMAKE_INSTALL_DATADIR}/partikum/web)
endforeach()

if(PARTIKUM_TESTS)
# The runner's tests that cover a whole run (recording, protocol, CSV, the
# saved state, the exports, failed starts, the files' modes), against the
# WebAssembly runner: test_batch takes the runner from PARTIKUM_RUNNER.
add_test(NAME wasm_runner_tests
  COMMAND test_batch --gtest_filter=Batch.RecordingIsDeterministic:Batch.SavedStateRunsOn:Batch.ForceFieldExport:Batch.FailedStartsWriteNothing:Files.ColumnsMatchTheirHeaders:Batch.NewFilesTakeTheUmask)
set_tests_properties(wasm_runner_tests PROPERTIES LABELS wasm TIMEOUT 300
  ENVIRONMENT "PARTIKUM_RUNNER=${PARTIKUM_WASM_BATCH}")
# The protocols of the WebAssembly runner beside the native runner's.
add_test(NAME wasm_agrees_with_native
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/wasm/agree.py $<TARGET_FILE:partikum-batch> ${PARTIKUM_WASM_BATCH})
set_tests_properties(wasm_agrees_with_native PROPERTIES LABELS wasm TIMEOUT 300)
# The reproducible arithmetic: the WebAssembly runner writes the very files
# of the native runner, with its vector loops and without.
add_test(NAME wasm_reproducible_identical
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/wasm/reproducible.py $<TARGET_FILE:partikum-batch> ${PARTIKUM_WASM_BATCH})
set_tests_properties(wasm_reproducible_identical PROPERTIES LABELS wasm TIMEOUT 300)

# The web page in Debian's Chromium, headless, driven by playwright-core from
# npm (pinned by tests/web/package-lock.json; installed with npm ci into the
# build, its cache there too; no browser is downloaded).
find_program(PARTIKUM_NPM npm REQUIRED)
set(PARTIKUM_WEB_TEST_DIR ${CMAKE_BINARY_DIR}/web-test)
add_test(NAME web_npm_ci
  COMMAND sh -c "mkdir -p '${PARTIKUM_WEB_TEST_DIR}' && cp '${CMAKE_SOURCE_DIR}/tests/web/package.json' '${CMAKE_SOURCE_DIR}/tests/web/package-lock.json' '${PARTIKUM_WEB_TEST_DIR}/' && cd '${PARTIKUM_WEB_TEST_DIR}' && '${PARTIKUM_NPM}' ci --cache ./npm-cache --no-audit --no-fund --ignore-scripts --loglevel=error")
set_tests_properties(web_npm_ci PROPERTIES LABELS web TIMEOUT 300 FIXTURES_SETUP web_deps)
add_test(NAME web_page
  COMMAND ${PARTIKUM_NODE} --test ${CMAKE_SOURCE_DIR}/tests/web/page.test.js)
set_tests_properties(web_page PROPERTIES LABELS web TIMEOUT 300 FIXTURES_REQUIRED web_deps
  ENVIRONMENT "NODE_PATH=${PARTIKUM_WEB_TEST_DIR}/node_modules;PARTIKUM_WEB=${CMAKE_BINARY_DIR}/web;PARTIKUM_SHOTS=${CMAKE_BINARY_DIR}/web-shots;PARTIKUM_WASM_BATCH=${PARTIKUM_WASM_BATCH};PARTIKUM_NATIVE_BATCH=$<TARGET_FILE:partikum-batch>")
endif()  # PARTIKUM_TESTS
