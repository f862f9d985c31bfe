# Writes the page's service worker from its template, with every file of the site (SITE) but the
# worker itself: FIRST_FILES, what the page needs to show itself (kept before the worker takes
# over), and LATER_FILES, the modules it loads only when asked for (modules/ and cores/, kept
# after, without holding up the first). The version is drawn from the files' names, which carry
# their contents' hashes, and from index.html's contents.
#   cmake -DTEMPLATE=... -DSITE=... -DOUTPUT=... -P service_worker.cmake
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files sw.js)
list(SORT files)
file(SHA256 ${SITE}/index.html digest)
set(contents "${digest}\n")
set(first "'./'")
set(later "")
foreach(file ${files})
  string(APPEND contents "${file}\n")
  if(file MATCHES "^(modules|cores)/")
    list(APPEND later "'${file}'")
  else()
    list(APPEND first "'${file}'")
  endif()
endforeach()
string(SHA256 digest "${contents}")
string(SUBSTRING ${digest} 0 16 VERSION)
list(JOIN first ", " FIRST_FILES)
list(JOIN later ", " LATER_FILES)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
