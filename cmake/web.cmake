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

# The web build makes the program twice, in two flavours: with threads (main
# on a worker, memory shared with the page), and on the page's own thread
# without shared memory, for pages that cannot have it. Built with -pthread,
# every atomic access of an object is an atomic instruction (in the browser
# each atomic store a locked exchange), and the linker takes such an object
# into a module without shared memory all the same; so each flavour compiles
# the sources itself, and a test (web_single_thread_module) checks that the
# single-thread program holds no atomic instruction. Threads are what a
# target gets unless its property OMBRELQUAZIT_WEB_FLAVOUR is "single"
# (web_single_thread below); the tests' and benchmarks' objects are
# threaded too unless they say otherwise.
set(threaded $<NOT:$<STREQUAL:$<TARGET_PROPERTY:OMBRELQUAZIT_WEB_FLAVOUR>,single>>)
add_compile_options($<${threaded}:-pthread>)
add_link_options($<${threaded}:-pthread>)
unset(threaded)

function(web_single_thread)
  set_target_properties(${ARGN} PROPERTIES OMBRELQUAZIT_WEB_FLAVOUR single)
endfunction()

# The page's program with threads: main on a worker, so that the endless
# frame loop never holds up the page; a fixed memory (a shared one that
# grows makes every access from JavaScript slower), and the runtime ends
# with the program so that the page hears its exit status.
set(OMBRELQUAZIT_WEB_PROGRAM_FLAGS
    -sPROXY_TO_PTHREAD -sEXIT_RUNTIME=1 -sINITIAL_MEMORY=32MB -sENVIRONMENT=web,worker)

# The page's program on the page's own thread: the frame loop gives the
# thread back to the page at every pass, by Asyncify, through the one import
# that does (pageTakeTurn). Indirect calls are never on that path, so only
# the functions that call it directly or through others are instrumented,
# which keeps the frames of the loop nearly as fast as without. The
# WebAssembly is embedded in the script, so that a page opened as a file,
# which may fetch no file and start no worker, can start it
# (single_file_start.js instantiates it without a fetch).
set(OMBRELQUAZIT_WEB_SINGLE_START ${CMAKE_CURRENT_LIST_DIR}/../screen/web/single_file_start.js)
set(OMBRELQUAZIT_WEB_SINGLE_PROGRAM_FLAGS
    -sASYNCIFY -sASYNCIFY_IMPORTS=[pageTakeTurn] -sASYNCIFY_IGNORE_INDIRECT -sSINGLE_FILE
    "SHELL:--pre-js ${OMBRELQUAZIT_WEB_SINGLE_START}" -sEXIT_RUNTIME=1 -sINITIAL_MEMORY=32MB -sENVIRONMENT=web)
