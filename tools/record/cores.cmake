# The recorder's encoders: the GIF (its compressor and colour plan) and the WebP, each made in
# memory from timed screens, and the final PNG (sharp, or drawn with the CRT look), with no file,
# signal, thread or exception, so they build natively and for the page alike. The caller links
# libwebp (encoder and mux), and libpng and zlib to bandsweep_png_file: the system's natively,
# ones built from their sources for the page.
include(${PROJECT_SOURCE_DIR}/tools/common/png_file.cmake)
add_library(bandsweep_record_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/crt_painter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/enlarge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/option_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frames/picture_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gif/colour_plan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gif/gif_encoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gif/gif_lzw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gif/gif_maker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gif/row_chooser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/webp/webp_maker.cpp
)
target_link_libraries(bandsweep_record_core PUBLIC bandsweep_defaults)
target_link_libraries(bandsweep_record_core
  PUBLIC bandsweep_backend_record bandsweep_machine bandsweep_look bandsweep_png_file)
