# The converter's core: fit, quantiser, refinement and RAW encoding over memory buffers, with no
# file, thread, libvips or exception, so it builds natively and for the page alike. The caller
# links the quantiser, libimagequant: the system's natively, one built from its source for the page.
add_library(bandsweep_raw_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/decode/jpeg_scans.cpp
  ${CMAKE_CURRENT_LIST_DIR}/encode/raw_picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/encode/set_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fit/colour.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fit/light_resize.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fit/screen_fit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quantise/nearest_colour.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quantise/ordered_dither.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quantise/palette_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quantise/palette_refinement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quantise/quantizer.cpp
)
target_link_libraries(bandsweep_raw_core PUBLIC bandsweep_defaults)
target_link_libraries(bandsweep_raw_core PUBLIC bandsweep_machine)
# The same numbers on every machine: no multiply and add fused where a compiler could.
target_compile_options(bandsweep_raw_core PRIVATE -ffp-contract=off)

# A picture's colour profile applied as libvips applies it, for a decoder outside libvips. The
# caller links lcms2: the system's natively, one built from its source for the page.
add_library(bandsweep_colour_profile STATIC ${CMAKE_CURRENT_LIST_DIR}/decode/colour_profile.cpp)
target_link_libraries(bandsweep_colour_profile PUBLIC bandsweep_defaults)
