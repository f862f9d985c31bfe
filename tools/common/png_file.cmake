# The PNG encoder (png_file.cpp), a library of its own so that the native tools and the page's
# recorder build the one encoder. The caller links libpng and zlib: the system's natively, ones
# built from their Debian sources for the page (tools/wasm/third_party.cmake).
if(NOT TARGET bandsweep_png_file)
  add_library(bandsweep_png_file STATIC ${CMAKE_CURRENT_LIST_DIR}/png_file.cpp)
  target_link_libraries(bandsweep_png_file PUBLIC bandsweep_defaults)
endif()
