# libtiff for the page's TIFF decoder, compiled here from Debian's source package, fetched by name
# into the build folder when it is configured (scripts/debian-source; nothing of it is in the
# repository). libtiff's licence is its own permissive one. Needs zlib_for_page
# (third_party.cmake) for Deflate.
execute_process(
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/debian-source ${PROJECT_BINARY_DIR}/debian-sources tiff
  OUTPUT_VARIABLE tiff_source OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE fetch_status)
if(NOT fetch_status EQUAL 0)
  message(FATAL_ERROR "Could not fetch the Debian source package tiff")
endif()

# Its configuration headers, as its own build writes them from their templates, for one thread
# on wasm32, with the codecs a photo's or a scan's TIFF is written with: none, LZW, Deflate,
# PackBits, CCITT fax (group 3 and 4). JPEG
# inside a TIFF is left out: libtiff reaches libjpeg through setjmp, which WebAssembly has not
# here. In a function, so the templates' names stay here.
function(write_tiff_config source config)
  file(STRINGS ${source}/VERSION PACKAGE_VERSION LIMIT_COUNT 1)
  if(NOT PACKAGE_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
    message(FATAL_ERROR "libtiff's VERSION file no longer states its version as this build reads it")
  endif()
  set(TIFF_INT8_T int8_t)
  set(TIFF_INT16_T int16_t)
  set(TIFF_INT32_T int32_t)
  set(TIFF_INT64_T int64_t)
  set(TIFF_UINT8_T uint8_t)
  set(TIFF_UINT16_T uint16_t)
  set(TIFF_UINT32_T uint32_t)
  set(TIFF_UINT64_T uint64_t)
  set(TIFF_SSIZE_T int32_t)
  set(HAVE_IEEEFP 1)
  set(HOST_FILLORDER FILLORDER_LSB2MSB)
  set(HOST_BIG_ENDIAN 0)
  set(CCITT_SUPPORT 1)
  set(LZW_SUPPORT 1)
  set(PACKBITS_SUPPORT 1)
  set(ZIP_SUPPORT 1)
  set(STRIPCHOP_DEFAULT 1)
  set(SUBIFD_SUPPORT 1)
  set(DEFAULT_EXTRASAMPLE_AS_ALPHA 1)
  set(CHUNKY_STRIP_READ_SUPPORT 1)
  set(HAVE_ASSERT_H 1)
  set(HAVE_FCNTL_H 1)
  set(HAVE_STRINGS_H 1)
  set(HAVE_SYS_TYPES_H 1)
  set(HAVE_UNISTD_H 1)
  set(PACKAGE_NAME LibTIFF)
  set(PACKAGE_TARNAME tiff)
  set(PACKAGE_STRING "LibTIFF ${PACKAGE_VERSION}")
  set(SIZEOF_SIZE_T 4)
  set(STRIP_SIZE_DEFAULT 8192)
  set(TIFF_MAX_DIR_COUNT 1048576)
  configure_file(${source}/libtiff/tiffconf.h.cmake.in ${config}/tiffconf.h)
  configure_file(${source}/libtiff/tif_config.h.cmake.in ${config}/tif_config.h)
endfunction()
set(tiff_config ${PROJECT_BINARY_DIR}/tiff-config)
write_tiff_config(${tiff_source} ${tiff_config})
set(tiff_files tif_aux.c tif_close.c tif_codec.c tif_color.c tif_compress.c tif_dir.c
  tif_dirinfo.c tif_dirread.c tif_dirwrite.c tif_dumpmode.c tif_error.c tif_extension.c
  tif_fax3.c tif_fax3sm.c
  tif_flush.c tif_getimage.c tif_hash_set.c tif_lzw.c tif_open.c tif_packbits.c tif_predict.c
  tif_print.c tif_read.c tif_strip.c tif_swab.c tif_tile.c tif_unix.c tif_version.c
  tif_warning.c tif_write.c tif_zip.c)
list(TRANSFORM tiff_files PREPEND ${tiff_source}/libtiff/)
add_library(tiff_for_page STATIC ${tiff_files})
target_include_directories(tiff_for_page SYSTEM PUBLIC ${tiff_config} ${tiff_source}/libtiff)
target_link_libraries(tiff_for_page PUBLIC zlib_for_page)
target_compile_options(tiff_for_page PRIVATE -O2 -w)
