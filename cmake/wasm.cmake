# Inside the WebAssembly build (emcmake cmake): the runner as partikum-batch.js
# for node, reading and writing the real file system, and beside it the
# command partikum-batch that starts it, so that a script or a test takes
# this build's runner as it takes the native one.
find_program(PARTIKUM_NODE node REQUIRED)
# The state's arrays are static (room for the largest headless system): the
# memory starts large enough to hold them and grows from there.
set(PARTIKUM_WASM_MEMORY -sINITIAL_MEMORY=67108864 -sALLOW_MEMORY_GROWTH=1)
target_link_options(partikum-batch PRIVATE
  -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 ${PARTIKUM_WASM_MEMORY})
# node's experimental fetch is off: nothing here goes to the network.
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/partikum-batch
  CONTENT "#!/bin/sh\n# partikum-batch compiled to WebAssembly, run by node on the real file system.\nexec ${PARTIKUM_NODE} --no-experimental-fetch \"$(dirname \"$0\")/partikum-batch.js\" \"$@\"\n"
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The web page (web/): the core with the page's binding as partikum.js and
# partikum.wasm (run in the page's worker), then the page put together:
# build/web/{index.html, worker.js, partikum.js, partikum.wasm} for a server
# and build/web/partikum.html, one file with the same script and WebAssembly
# inside that works from file://.
if(NOT PARTIKUM_WEB_DIR)
  set(PARTIKUM_WEB_DIR ${CMAKE_BINARY_DIR}/web)
endif()
# The page calls the plain C face of the front-end layer (src/app/partikum_app.h):
# every pk_ function declared there is exported.
file(STRINGS ${CMAKE_SOURCE_DIR}/src/app/partikum_app.h WEB_DECLS REGEX "pk_[a-z_0-9]+\\(")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/partikum_app.h)
set(WEB_EXPORTS _malloc _free)
foreach(line ${WEB_DECLS})
  string(REGEX MATCH "pk_[a-z_0-9]+\\(" name "${line}")
  string(REPLACE "(" "" name "${name}")
  list(APPEND WEB_EXPORTS _${name})
endforeach()
list(REMOVE_DUPLICATES WEB_EXPORTS)
string(REPLACE ";" "," WEB_EXPORTS "${WEB_EXPORTS}")
# The page's link optimises for size (-Oz; the compiled code stays -O3): the one
# file every student downloads stays within 250 KB gzipped, at no measured
# cost in steps per second.
set(WEB_LINK --no-entry -sMODULARIZE=1 -sEXPORT_NAME=createPartikum -sENVIRONMENT=web,worker
  ${PARTIKUM_WASM_MEMORY} -sINVOKE_RUN=0 -Oz -sEXPORTED_FUNCTIONS=${WEB_EXPORTS}
  -sEXPORTED_RUNTIME_METHODS=cwrap,FS,lengthBytesUTF8,stringToUTF8)
# The C face's own object, so that the linker takes every exported function.
set(PARTIKUM_WEB_SOURCES ${CMAKE_SOURCE_DIR}/src/app/capi.cpp)
add_executable(partikum-web ${PARTIKUM_WEB_SOURCES})
target_link_libraries(partikum-web partikum_app)
target_link_options(partikum-web PRIVATE ${WEB_LINK})
set_target_properties(partikum-web PROPERTIES OUTPUT_NAME partikum RUNTIME_OUTPUT_DIRECTORY ${PARTIKUM_WEB_DIR})
find_program(PARTIKUM_PYTHON3 python3 REQUIRED)
file(GLOB WEB_PARTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*.html ${CMAKE_SOURCE_DIR}/web/*.js
  ${CMAKE_SOURCE_DIR}/web/*.css ${CMAKE_SOURCE_DIR}/web/*.py)
add_custom_command(OUTPUT ${PARTIKUM_WEB_DIR}/partikum.html ${PARTIKUM_WEB_DIR}/index.html
  COMMAND ${PARTIKUM_PYTHON3} ${CMAKE_SOURCE_DIR}/web/make_page.py ${CMAKE_SOURCE_DIR} ${PARTIKUM_WEB_DIR}
  DEPENDS partikum-web ${WEB_PARTS} ${CMAKE_SOURCE_DIR}/src/ui/panels.cpp
    ${CMAKE_SOURCE_DIR}/doc/partikum.html
  COMMENT "The web page" VERBATIM)
add_custom_target(partikum-page ALL DEPENDS ${PARTIKUM_WEB_DIR}/partikum.html)
