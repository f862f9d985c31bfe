# The three programs as one target, and what `cmake --install` puts where. Included last from the
# top-level CMakeLists.txt, once every program target exists.
include(GNUInstallDirs)

set(bandsweep_programs bandsweep bandsweep-record bandsweep-raw)

# What scripts/demo builds: the programs and nothing else.
add_custom_target(programs)
add_dependencies(programs ${bandsweep_programs})

install(TARGETS ${bandsweep_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Gzipped, as man reads them everywhere and Debian wants them: -n leaves out the name and the
# time, so the same page gives the same bytes; -k keeps the page itself for the tests to read.
find_program(GZIP gzip REQUIRED)

# Man pages, made by help2man from each program's --help and --version (laid out by
# cmake/man/gnu-help) and the sections those leave out (cmake/man/PROGRAM.h2m). Without help2man
# there are none, and configuring says so.
set(man_programs ${bandsweep_programs})
find_program(HELP2MAN help2man)
if(HELP2MAN)
  set(man_pages)
  foreach(program IN LISTS man_programs)
    set(page ${PROJECT_BINARY_DIR}/man/${program}.1)
    set(include ${PROJECT_SOURCE_DIR}/cmake/man/${program}.h2m)
    set(layout ${PROJECT_SOURCE_DIR}/cmake/man/gnu-help)
    add_custom_command(OUTPUT ${page} ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
      COMMAND ${HELP2MAN} --no-info --include=${include} --output=${page}
              "${layout} $<TARGET_FILE:${program}>"
      COMMAND ${GZIP} -9nkf ${page}
      DEPENDS ${program} ${include} ${layout}
      COMMENT "Writing the man page of ${program}"
      VERBATIM)
    list(APPEND man_pages ${page}.gz)
  endforeach()
  add_custom_target(man_pages ALL DEPENDS ${man_pages})
  install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "help2man is missing: no man pages (scripts/install-deps --package or --test installs it)")
endif()
install(FILES examples/pic1.raw examples/pic2.raw DESTINATION ${CMAKE_INSTALL_DATADIR}/bandsweep)

# The licence, and what a Debian system looks for beside it: the machine-readable copyright and
# the changelog, gzipped.
set(changelog ${PROJECT_BINARY_DIR}/package/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/data/package/changelog
          ${PROJECT_BINARY_DIR}/package/changelog
  COMMAND ${GZIP} -9nf ${PROJECT_BINARY_DIR}/package/changelog
  DEPENDS data/package/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${changelog})
install(FILES LICENSE README.md data/package/copyright ${changelog}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(cmake/desktop.cmake)
include(cmake/package.cmake)
