# Inside the WebAssembly build (emcmake cmake): the runner as partikum-batch.js
# for node, reading and writing the real file system, and beside it the
# command partikum-batch that starts it, so that a script or a test takes
# this build's runner as it takes the native one.
find_program(PARTIKUM_NODE node REQUIRED)
# WebAssembly's 128-bit vectors (every current browser and node has them):
# the loops' two-lane doubles map onto them lane by lane, with the same
# rounding as the scalar operations, so the numbers stay those of every
# other build; the reproducible runs take about a quarter less time.
foreach(layer ${CORE_LAYERS})
  target_compile_options(partikum_${layer} PRIVATE -msimd128)
endforeach()
target_compile_options(partikum-batch PRIVATE -msimd128)
target_link_options(partikum-batch PRIVATE
  -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1)
# node's experimental fetch is off: nothing here goes to the network.
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/partikum-batch
  CONTENT "#!/bin/sh\n# partikum-batch compiled to WebAssembly, run by node on the real file system.\nexec ${PARTIKUM_NODE} --no-experimental-fetch \"$(dirname \"$0\")/partikum-batch.js\" \"$@\"\n"
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
