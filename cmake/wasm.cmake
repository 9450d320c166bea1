# Inside the WebAssembly build (emcmake cmake): the runner as partikum-batch.js
# for node, reading and writing the real file system, and beside it the
# command partikum-batch that starts it, so that a script or a test takes
# this build's runner as it takes the native one.
find_program(PARTIKUM_NODE node REQUIRED)
# The particle arrays for the largest systems are static: 64 MB to begin with.
target_link_options(partikum-batch PRIVATE
  -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864)
# node's experimental fetch is off: nothing here goes to the network.
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/partikum-batch
  CONTENT "#!/bin/sh\n# partikum-batch compiled to WebAssembly, run by node on the real file system.\nexec ${PARTIKUM_NODE} --no-experimental-fetch \"$(dirname \"$0\")/partikum-batch.js\" \"$@\"\n"
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
