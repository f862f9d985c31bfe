# The three programs as one target, and what `cmake --install` puts where. Included last from the
# top-level CMakeLists.txt, once every program target exists.
include(GNUInstallDirs)

set(bandsweep_programs bandsweep bandsweep-record bandsweep-raw)

# What scripts/demo builds: the programs and nothing else.
add_custom_target(programs)
add_dependencies(programs ${bandsweep_programs})

install(TARGETS ${bandsweep_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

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
    add_custom_command(OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
      COMMAND ${HELP2MAN} --no-info --include=${include} --output=${page}
              "${layout} $<TARGET_FILE:${program}>"
      DEPENDS ${program} ${include} ${layout}
      COMMENT "Writing the man page of ${program}"
      VERBATIM)
    list(APPEND man_pages ${page})
  endforeach()
  add_custom_target(man_pages ALL DEPENDS ${man_pages})
  install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "help2man is missing: no man pages (scripts/install-deps --test installs it)")
endif()
install(FILES examples/pic1.raw examples/pic2.raw DESTINATION ${CMAKE_INSTALL_DATADIR}/bandsweep)
install(FILES LICENSE README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
