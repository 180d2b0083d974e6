# The licence terms, the release history and the manual page, where a Debian
# system looks for them: share/doc/ombrelquazit/{copyright,changelog.gz} and
# share/man/man6/ombrelquazit.6.gz.

# Each release is named in the changelog and in the metadata's releases as
# well as in project(); a version bump that misses one stops here.
file(STRINGS changelog newest_change LIMIT_COUNT 1)
string(FIND "${newest_change}" "ombrelquazit (${PROJECT_VERSION}) " at)
if(NOT at EQUAL 0)
  message(FATAL_ERROR "packaging/changelog: the newest entry is not ${PROJECT_VERSION}: ${newest_change}")
endif()
file(READ ${OMBRELQUAZIT_APP_ID}.metainfo.xml metainfo)
string(REGEX MATCH "<release version=\"[^\"]*\"" newest_release "${metainfo}")
if(NOT newest_release STREQUAL "<release version=\"${PROJECT_VERSION}\"")
  message(FATAL_ERROR "packaging/${OMBRELQUAZIT_APP_ID}.metainfo.xml: the newest release is not ${PROJECT_VERSION}")
endif()

# gzip -9n: the smallest file, and no name or time in its header, so that the
# same sources always give the same package.
find_program(GZIP gzip REQUIRED)
set(gzipped_files)
foreach(document changelog ombrelquazit.6)
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/documents/${document})
  add_custom_command(OUTPUT ${copy}.gz
                     COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/${document} ${copy}
                     COMMAND ${GZIP} -9nf ${copy}
                     DEPENDS ${document}
                     COMMENT "Compressing ${document}")
  list(APPEND gzipped_files ${copy}.gz)
endforeach()
add_custom_target(documents ALL DEPENDS ${gzipped_files})

install(FILES copyright ${CMAKE_CURRENT_BINARY_DIR}/documents/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/documents/ombrelquazit.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
