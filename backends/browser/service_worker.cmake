# Writes the page's service worker from its template: the list of the page's files (FILES, paths
# relative to the site folder SITE; "./" is the page itself) and a version drawn from their
# contents, so that any change to the page makes a new worker that keeps the new files.
#   cmake -DTEMPLATE=... -DSITE=... -DFILES=a,b,c -DOUTPUT=... -P service_worker.cmake
string(REPLACE "," ";" FILES "${FILES}")
set(contents "")
set(names "")
foreach(file ${FILES})
  file(SHA256 ${SITE}/${file} digest)
  string(APPEND contents "${file} ${digest}\n")
  list(APPEND names "\"${file}\"")
endforeach()
string(SHA256 digest "${contents}")
string(SUBSTRING ${digest} 0 16 VERSION)
list(JOIN names ", " PAGE_FILES)
set(PAGE_FILES "['./', ${PAGE_FILES}]")
string(REPLACE "\"" "'" PAGE_FILES "${PAGE_FILES}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
