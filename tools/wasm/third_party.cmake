# libimagequant and libwebp for the page's cores, compiled here from Debian's source packages,
# fetched by name into the build folder when it is configured (scripts/debian-source, which keeps
# them there: a rebuild does not fetch again). Nothing of them is in the repository. Both are
# free software whose licences go with ours: libimagequant 2.17 is GPL-3.0-or-later, libwebp BSD.
execute_process(
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/debian-source ${PROJECT_BINARY_DIR}/debian-sources
          libimagequant libwebp
  OUTPUT_VARIABLE fetched OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE fetch_status)
if(NOT fetch_status EQUAL 0)
  message(FATAL_ERROR "Could not fetch the Debian source packages libimagequant and libwebp")
endif()
string(REPLACE "\n" ";" fetched "${fetched}")
list(GET fetched 0 imagequant_source)
list(GET fetched 1 webp_source)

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
