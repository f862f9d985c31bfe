# The recorder's encoders: the GIF (its compressor and colour plan) and the WebP, each made in
# memory from timed screens, with no file, signal, thread or exception, so they build natively
# and for the page alike. The caller links libwebp (encoder and mux): the system's natively, one
# built from its source for the page.
add_library(bandsweep_record_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/enlarge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_change.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_schedule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gif/colour_plan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gif/gif_encoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gif/gif_lzw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gif/gif_maker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/webp/webp_maker.cpp
)
target_include_directories(bandsweep_record_core PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(bandsweep_record_core PUBLIC bandsweep_machine)
