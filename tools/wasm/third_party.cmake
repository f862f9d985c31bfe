# libimagequant, libwebp, zlib, libpng, libjpeg-turbo and lcms2 for the page's cores, compiled here from Debian's
# source packages, fetched by name into the build folder when it is configured
# (scripts/debian-source, which keeps them there: a rebuild does not fetch again). Nothing of them
# is in the repository. All are free software whose licences go with ours: libimagequant 2.17 is
# GPL-3.0-or-later, libwebp BSD, zlib and libpng their own permissive licences, libjpeg-turbo the
# IJG licence and BSD, lcms2 MIT. Of libvips' source (LGPL-2.1-or-later) only its sRGB profile is
# taken, the one the native converter turns photos into.
execute_process(
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/debian-source ${PROJECT_BINARY_DIR}/debian-sources
          libimagequant libwebp zlib libpng1.6 libjpeg-turbo lcms2 vips
  OUTPUT_VARIABLE fetched OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE fetch_status)
if(NOT fetch_status EQUAL 0)
  message(FATAL_ERROR
    "Could not fetch the Debian source packages libimagequant, libwebp, zlib, libpng1.6, libjpeg-turbo, lcms2 and vips")
endif()
string(REPLACE "\n" ";" fetched "${fetched}")
list(GET fetched 0 imagequant_source)
list(GET fetched 1 webp_source)
list(GET fetched 2 zlib_source)
list(GET fetched 3 png_source)
list(GET fetched 4 jpeg_source)
list(GET fetched 5 lcms_source)
list(GET fetched 6 vips_source)

# libimagequant, as Debian builds it for this machine but without OpenMP (one thread) and
# without SSE, which wasm32 has not: its SSE colour difference adds green to the sum of red and
# blue, the C one adds blue to the sum of red and green, and a float's last bit can differ. The
# C one is made to add as the SSE one does, so a palette is the same natively and in the page.
set(imagequant_copy ${PROJECT_BINARY_DIR}/imagequant)
file(GLOB imagequant_files ${imagequant_source}/*.c ${imagequant_source}/*.h)
foreach(file ${imagequant_files})
  get_filename_component(name ${file} NAME)
  configure_file(${file} ${imagequant_copy}/${name} COPYONLY)
endforeach()
file(READ ${imagequant_copy}/pam.h pam)
set(c_sum [[    return colordifference_ch(px.r, py.r, alphas) +
           colordifference_ch(px.g, py.g, alphas) +
           colordifference_ch(px.b, py.b, alphas);]])
set(sse_sum [[    return colordifference_ch(px.g, py.g, alphas) +
           (colordifference_ch(px.r, py.r, alphas) +
            colordifference_ch(px.b, py.b, alphas));]])
string(FIND "${pam}" "${c_sum}" found)
if(found EQUAL -1)
  message(FATAL_ERROR "libimagequant's pam.h no longer has the colour difference this build adjusts")
endif()
string(REPLACE "${c_sum}" "${sse_sum}" pam "${pam}")
file(WRITE ${imagequant_copy}/pam.h "${pam}")
add_library(imagequant_for_page STATIC
  ${imagequant_copy}/blur.c
  ${imagequant_copy}/kmeans.c
  ${imagequant_copy}/libimagequant.c
  ${imagequant_copy}/mediancut.c
  ${imagequant_copy}/mempool.c
  ${imagequant_copy}/nearest.c
  ${imagequant_copy}/pam.c
)
target_include_directories(imagequant_for_page SYSTEM PUBLIC ${imagequant_copy})
# The C library's qsort need not keep equal elements in order; glibc's does (a merge sort), and
# the palette's order depends on it: qsort_stable.c, ours, sorts as glibc does.
target_compile_definitions(imagequant_for_page PRIVATE NDEBUG USE_SSE=0 qsort=bandsweep_qsort_stable)
target_compile_options(imagequant_for_page PRIVATE -O3 -w -ffp-contract=off)
target_sources(imagequant_for_page PRIVATE ${CMAKE_CURRENT_LIST_DIR}/qsort_stable.c)

# libwebp's encoder and muxer, without threads and, on wasm32, without SIMD.
file(GLOB webp_files
  ${webp_source}/src/dec/*.c ${webp_source}/src/dsp/*.c ${webp_source}/src/enc/*.c
  ${webp_source}/src/utils/*.c ${webp_source}/sharpyuv/*.c)
list(APPEND webp_files ${webp_source}/src/mux/muxedit.c ${webp_source}/src/mux/muxinternal.c
  ${webp_source}/src/mux/muxread.c)
add_library(webp_for_page STATIC ${webp_files})
target_include_directories(webp_for_page SYSTEM PUBLIC ${webp_source}/src PRIVATE ${webp_source})
target_compile_options(webp_for_page PRIVATE -O2 -w -ffp-contract=off)

# zlib, for libpng: its compressor as the system's, so a PNG's bytes are the native tool's.
add_library(zlib_for_page STATIC
  ${zlib_source}/adler32.c ${zlib_source}/compress.c ${zlib_source}/crc32.c
  ${zlib_source}/deflate.c ${zlib_source}/infback.c ${zlib_source}/inffast.c
  ${zlib_source}/inflate.c ${zlib_source}/inftrees.c ${zlib_source}/trees.c
  ${zlib_source}/uncompr.c ${zlib_source}/zutil.c)
target_include_directories(zlib_for_page SYSTEM PUBLIC ${zlib_source})
target_compile_options(zlib_for_page PRIVATE -Os -w)

# libpng with the options Debian builds it with (the package's prebuilt pnglibconf.h, which is the
# system's), less setjmp, which WebAssembly has not here, and the simplified API, which needs it:
# an error goes to the error handler the encoder gives (tools/common/png_file.cpp), which does not
# return.
set(png_config ${PROJECT_BINARY_DIR}/png-config)
file(READ ${png_source}/scripts/pnglibconf.h.prebuilt pnglibconf)
foreach(option SETJMP SIMPLIFIED_READ SIMPLIFIED_WRITE)
  string(FIND "${pnglibconf}" "#define PNG_${option}_SUPPORTED\n" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "libpng's pnglibconf.h.prebuilt no longer has PNG_${option}_SUPPORTED")
  endif()
endforeach()
string(REGEX REPLACE "#define PNG_(SETJMP|SIMPLIFIED_[A-Z_]+)_SUPPORTED\n" "" pnglibconf
  "${pnglibconf}")
file(WRITE ${png_config}/pnglibconf.h.new "${pnglibconf}")
# Rewritten only when it changes, so a reconfigure does not rebuild libpng.
configure_file(${png_config}/pnglibconf.h.new ${png_config}/pnglibconf.h COPYONLY)
# The writer alone: the page reads no PNG.
add_library(png_for_page STATIC
  ${png_source}/png.c ${png_source}/pngerror.c ${png_source}/pngget.c ${png_source}/pngmem.c
  ${png_source}/pngset.c ${png_source}/pngtrans.c ${png_source}/pngwio.c
  ${png_source}/pngwrite.c ${png_source}/pngwtran.c ${png_source}/pngwutil.c)
target_include_directories(png_for_page SYSTEM PUBLIC ${png_config} ${png_source})
target_link_libraries(png_for_page PUBLIC zlib_for_page)
target_compile_options(png_for_page PRIVATE -Os -w)

# libjpeg-turbo's decoder as Debian builds it (the libjpeg 6.2 interface, arithmetic decoding),
# in C alone: no SIMD, which the native library uses and which gives the same numbers for the
# accurate integer transform, smooth upsampling and the colour conversion the converter takes.
# Its configuration headers, as its own build writes them from their templates; in a function,
# so the templates' names (VERSION, BUILD, ...) stay here.
function(write_jpeg_config source config)
  file(STRINGS ${source}/CMakeLists.txt jpeg_version_line REGEX "^set\\(VERSION [0-9.]+\\)$")
  string(REGEX REPLACE "^set\\(VERSION ([0-9]+)\\.([0-9]+)\\.([0-9]+)\\)$" "\\1;\\2;\\3" jpeg_version
    "${jpeg_version_line}")
  list(LENGTH jpeg_version jpeg_version_parts)
  if(NOT jpeg_version_parts EQUAL 3)
    message(FATAL_ERROR "libjpeg-turbo's CMakeLists.txt no longer states its version as this build reads it")
  endif()
  list(GET jpeg_version 0 jpeg_major)
  list(GET jpeg_version 1 jpeg_minor)
  list(GET jpeg_version 2 jpeg_revision)
  set(JPEG_LIB_VERSION 62)
  set(VERSION ${jpeg_major}.${jpeg_minor}.${jpeg_revision})
  math(EXPR LIBJPEG_TURBO_VERSION_NUMBER "${jpeg_major} * 1000000 + ${jpeg_minor} * 1000 + ${jpeg_revision}")
  set(C_ARITH_CODING_SUPPORTED 1)
  set(D_ARITH_CODING_SUPPORTED 1)
  set(MEM_SRCDST_SUPPORTED 1)
  set(WITH_SIMD 0)
  set(BITS_IN_JSAMPLE 8)
  set(RIGHT_SHIFT_IS_UNSIGNED 0)
  set(BUILD page)
  set(INLINE "__inline__ __attribute__((always_inline))")
  set(THREAD_LOCAL "")  # one thread
  set(CMAKE_PROJECT_NAME libjpeg-turbo)
  set(SIZE_T 4)
  set(HAVE_BUILTIN_CTZL 1)
  set(HAVE_INTRIN_H 0)
  set(COPYRIGHT_YEAR "1991-2023")
  configure_file(${source}/jconfig.h.in ${config}/jconfig.h)
  configure_file(${source}/jconfigint.h.in ${config}/jconfigint.h)
  configure_file(${source}/jversion.h.in ${config}/jversion.h)
endfunction()
set(jpeg_config ${PROJECT_BINARY_DIR}/jpeg-config)
write_jpeg_config(${jpeg_source} ${jpeg_config})
set(jpeg_decoder_files jaricom.c jcomapi.c jdapimin.c jdapistd.c jdarith.c jdatasrc.c jdcoefct.c
  jdcolor.c jddctmgr.c jdhuff.c jdicc.c jdinput.c jdmainct.c jdmarker.c jdmaster.c jdmerge.c
  jdphuff.c jdpostct.c jdsample.c jdtrans.c jerror.c jidctflt.c jidctfst.c jidctint.c jidctred.c
  jmemmgr.c jmemnobs.c jquant1.c jquant2.c jsimd_none.c jutils.c)
list(TRANSFORM jpeg_decoder_files PREPEND ${jpeg_source}/)
add_library(jpeg_for_page STATIC ${jpeg_decoder_files})
target_include_directories(jpeg_for_page SYSTEM PUBLIC ${jpeg_config} ${jpeg_source})
target_compile_definitions(jpeg_for_page PRIVATE NO_GETENV NO_PUTENV)
target_compile_options(jpeg_for_page PRIVATE -O2 -w)

# lcms2 as Debian builds it, in one thread: the colour engine libvips applies a photo's colour
# profile with (tools/raw/decode/colour_profile.h).
file(GLOB lcms_files ${lcms_source}/src/*.c)
add_library(lcms_for_page STATIC ${lcms_files})
target_include_directories(lcms_for_page SYSTEM PUBLIC ${lcms_source}/include)
target_compile_definitions(lcms_for_page PRIVATE CMS_NO_PTHREADS=1)
target_compile_options(lcms_for_page PRIVATE -O2 -w -ffp-contract=off)

# libvips' own sRGB profile, the one icc_transform turns a photo into when asked for "srgb", as a
# C array for the JPEG decoder's module.
set(srgb_profile_file ${vips_source}/libvips/colour/profiles/sRGB.icm)
if(NOT EXISTS ${srgb_profile_file})
  message(FATAL_ERROR "libvips' source no longer has its sRGB profile at libvips/colour/profiles/sRGB.icm")
endif()
file(READ ${srgb_profile_file} srgb_hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," srgb_bytes "${srgb_hex}")
file(WRITE ${PROJECT_BINARY_DIR}/srgb-profile/srgb_profile.cpp.new
  "// libvips' sRGB profile, from its source.\n#include \"tools/wasm/srgb_profile.h\"\n"
  "namespace cores {\nconst unsigned char kSrgbProfile[] = {${srgb_bytes}};\n"
  "const unsigned long kSrgbProfileSize = sizeof kSrgbProfile;\n}  // namespace cores\n")
configure_file(${PROJECT_BINARY_DIR}/srgb-profile/srgb_profile.cpp.new
  ${PROJECT_BINARY_DIR}/srgb-profile/srgb_profile.cpp COPYONLY)
