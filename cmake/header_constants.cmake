# bandsweep_header_constants(HEADER PREFIX): each line of HEADER that says
# `inline constexpr <type> kName = <number>;` sets PREFIX_kName to the number in the caller's
# scope, so that a file the build writes for the page (configure_file) takes the number from the
# one header that states it. A change to the header configures the build again.
function(bandsweep_header_constants header prefix)
  file(STRINGS ${header} lines REGEX "^inline constexpr [a-z0-9_]+ k[A-Za-z0-9]+ = [-0-9.]+;")
  foreach(line IN LISTS lines)
    if(line MATCHES "(k[A-Za-z0-9]+) = ([-0-9.]+);")
      set(${prefix}_${CMAKE_MATCH_1} ${CMAKE_MATCH_2} PARENT_SCOPE)
    endif()
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
endfunction()
