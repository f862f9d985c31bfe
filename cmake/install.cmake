# The three programs as one target, and what `cmake --install` puts where. Included last from the
# top-level CMakeLists.txt, once every program target exists.
include(GNUInstallDirs)

set(bandsweep_programs bandsweep bandsweep-record bandsweep-raw)

# What scripts/demo builds: the programs and nothing else.
add_custom_target(programs)
add_dependencies(programs ${bandsweep_programs})

install(TARGETS ${bandsweep_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES examples/pic1.raw examples/pic2.raw DESTINATION ${CMAKE_INSTALL_DATADIR}/bandsweep)
install(FILES LICENSE README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
