# libheif with its HEVC decoder, libde265, for the page's HEIC decoder, compiled here from Debian's
# source packages, fetched by name into the build folder when it is configured
# (scripts/debian-source; nothing of them is in the repository). Both are LGPL-3.0-or-later
# (libheif's examples, not built here, are MIT). One thread: libde265's locks are those of
# one_thread/pthread.h, and libheif is built without its own threads.
execute_process(
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/debian-source ${PROJECT_BINARY_DIR}/debian-sources
          libde265 libheif
  OUTPUT_VARIABLE fetched OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE fetch_status)
if(NOT fetch_status EQUAL 0)
  message(FATAL_ERROR "Could not fetch the Debian source packages libde265 and libheif")
endif()
string(REPLACE "\n" ";" fetched "${fetched}")
list(GET fetched 0 de265_source)
list(GET fetched 1 heif_source)

# A source file copied into the build folder with one passage replaced, stopping the build where
# the passage is no longer there to replace.
function(copy_with_change from to old new)
  file(READ ${from} text)
  string(FIND "${text}" "${old}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "${from} no longer has the passage this build changes:\n${old}")
  endif()
  string(REPLACE "${old}" "${new}" text "${text}")
  file(WRITE ${to} "${text}")
endfunction()
set(heif_copy ${PROJECT_BINARY_DIR}/heif-changed)

# libde265: its one C++ lock, around its first initialisation, is dropped: it has nothing to guard
# on one thread (libc++ here has no std::mutex). So is two files' include of signal.h, which they
# do not use (WASI's C library has no signals).
set(de265_files alloc_pool bitstream cabac configparam contextmodel deblock decctx dpb
  fallback-dct fallback-motion fallback image-io image intrapred md5 nal-parser nal pps
  quality refpic sao scan sei sps threads transform util visualize vps vui)
list(TRANSFORM de265_files PREPEND ${de265_source}/libde265/)
list(TRANSFORM de265_files APPEND .cc)
copy_with_change(${de265_source}/libde265/de265.cc ${heif_copy}/de265.cc
  "static std::mutex& de265_init_mutex()\n{\n  static std::mutex de265_init_mutex;"
  "struct one_thread_lock {};\nstatic one_thread_lock& de265_init_mutex()\n{\n  static one_thread_lock de265_init_mutex;")
file(READ ${heif_copy}/de265.cc de265_api)
string(REPLACE "std::lock_guard<std::mutex> lock(de265_init_mutex());" "" de265_api
  "${de265_api}")
file(WRITE ${heif_copy}/de265.cc "${de265_api}")
foreach(name motion slice)
  copy_with_change(${de265_source}/libde265/${name}.cc ${heif_copy}/${name}.cc
    "#include <signal.h>\n" "")
endforeach()
add_library(de265_for_page STATIC ${de265_files} ${heif_copy}/de265.cc ${heif_copy}/motion.cc
  ${heif_copy}/slice.cc)
target_include_directories(de265_for_page SYSTEM PUBLIC ${de265_source})
target_include_directories(de265_for_page PRIVATE ${de265_source}/libde265
  ${CMAKE_CURRENT_LIST_DIR}/one_thread)
target_compile_definitions(de265_for_page PRIVATE HAVE_POSIX_MEMALIGN=1)
target_compile_options(de265_for_page PRIVATE -O2 -w -ffp-contract=off)

# libheif with libde265 built in (no plugins loaded from files). Its one try, around an
# allocation, becomes a check of new (std::nothrow); its libde265 decoder starts no worker thread.
copy_with_change(${heif_source}/libheif/heif_image.cc ${heif_copy}/heif_image.cc
  "  try {\n    allocated_mem = new uint8_t[m_mem_height * stride + alignment - 1];"
  "  {\n    allocated_mem = new (std::nothrow) uint8_t[m_mem_height * stride + alignment - 1];\n    if (allocated_mem == nullptr) return false;")
file(READ ${heif_copy}/heif_image.cc heif_image)
string(REPLACE "  catch (const std::bad_alloc& excpt) {\n    return false;\n  }\n" "" heif_image
  "${heif_image}")
file(WRITE ${heif_copy}/heif_image.cc "${heif_image}")
copy_with_change(${heif_source}/libheif/plugins/heif_decoder_libde265.cc
  ${heif_copy}/heif_decoder_libde265.cc
  "  de265_start_worker_threads(decoder->ctx, 1);" "")
file(STRINGS ${heif_source}/CMakeLists.txt heif_project REGEX "^project\\(.*VERSION")
if(NOT heif_project MATCHES "VERSION ([0-9]+)\\.([0-9]+)\\.([0-9]+)")
  message(FATAL_ERROR "libheif's CMakeLists.txt no longer states its version as this build reads it")
endif()
set(PROJECT_VERSION_MAJOR ${CMAKE_MATCH_1})
set(PROJECT_VERSION_MINOR ${CMAKE_MATCH_2})
set(PROJECT_VERSION_PATCH ${CMAKE_MATCH_3})
set(PLUGIN_DIRECTORY "")
configure_file(${heif_source}/libheif/heif_version.h.in ${heif_copy}/libheif/heif_version.h)
set(heif_files bitstream box error heif heif_context heif_file heif_hevc heif_avif
  heif_colorconversion heif_plugin_registry heif_plugin nclx heif_init metadata_compression
  common_utils)
list(TRANSFORM heif_files PREPEND ${heif_source}/libheif/)
list(TRANSFORM heif_files APPEND .cc)
add_library(heif_for_page STATIC ${heif_files} ${heif_copy}/heif_image.cc
  ${heif_copy}/heif_decoder_libde265.cc)
target_include_directories(heif_for_page SYSTEM PUBLIC ${heif_copy} ${heif_source})
target_include_directories(heif_for_page PRIVATE ${heif_source}/libheif
  ${heif_source}/libheif/plugins)
target_compile_definitions(heif_for_page PRIVATE HAVE_LIBDE265=1)
target_link_libraries(heif_for_page PRIVATE de265_for_page)
target_compile_options(heif_for_page PRIVATE -O2 -w -ffp-contract=off)
