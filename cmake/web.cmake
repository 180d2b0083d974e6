# What every target of the web build shares, included by the top-level
# CMakeLists.txt before it defines any (its directory's flags are taken when
# a target is made).

# Debian's emscripten keeps its system libraries in a cache it freezes; emcc
# gets a private cache in the build tree instead, and its JS optimiser the
# system's node modules. The presets set the same; the launchers keep a build
# started without them (cmake --build build/web) working.
set(OMBRELQUAZIT_EM_ENVIRONMENT EM_CACHE=${CMAKE_BINARY_DIR}/em-cache EM_FROZEN_CACHE= NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env ${OMBRELQUAZIT_EM_ENVIRONMENT})
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env ${OMBRELQUAZIT_EM_ENVIRONMENT})

# Every object of a program with threads must be built for shared memory,
# the tests' too, or they cannot be linked with the painter.
add_compile_options(-pthread)
add_link_options(-pthread)

# WebAssembly SIMD, which every browser that runs threads has: the field's
# columns are computed four rows at a time, and a whole-field paint takes a
# quarter less. Given to the link too, where the optimised code is made.
add_compile_options(-msimd128)
add_link_options(-msimd128)

# The frame loop runs in calls of runFrames, so that the browser can swap in
# its optimised code between two calls; binaryen inlines every function that
# has one caller, however large, which would make the loop one endless call
# again. Only a function of more than 1000 expressions is kept apart.
add_link_options(-sBINARYEN_EXTRA_PASSES=--one-caller-inline-max-function-size=1000)

# The page's program: main on a worker, so that the endless frame loop never
# holds up the page; a fixed memory (a shared one that grows makes every
# access from JavaScript slower), and the runtime ends with the program so
# that the page hears its exit status.
set(OMBRELQUAZIT_WEB_PROGRAM_FLAGS
    -sPROXY_TO_PTHREAD -sEXIT_RUNTIME=1 -sINITIAL_MEMORY=32MB -sENVIRONMENT=web,worker)
