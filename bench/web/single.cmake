# The web benchmark's harness once more for the single-thread build, on that
# build's real screen: a page of its own, build/web/bench/single.html, whose
# frames run on the page's thread. Included by this folder's CMakeLists.txt
# in the web tree.
add_executable(web_frame_rates_single frame_rates.cpp single_page_host.cpp)
target_include_directories(web_frame_rates_single PRIVATE ${PROJECT_SOURCE_DIR}/bench)
target_link_libraries(web_frame_rates_single PRIVATE painter_single screen_single)
web_single_thread(web_frame_rates_single)
set_target_properties(web_frame_rates_single PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${bench_page_dir} SUFFIX .js)
target_link_options(web_frame_rates_single PRIVATE ${OMBRELQUAZIT_WEB_SINGLE_PROGRAM_FLAGS})
configure_file(single.html ${bench_page_dir}/single.html COPYONLY)
