# Writes SITE/files.json after the page is linked: the size and SHA-256 of
# every file page.js downloads, so that its bar knows the whole from the
# start and a file cut short or changed is refused before the game starts.
#
#   cmake -DSITE=build-web/site -P host/web/files-manifest.cmake
set(entries "")
foreach(name index.js index.wasm)
  file(SIZE ${SITE}/${name} size)
  file(SHA256 ${SITE}/${name} hash)
  list(APPEND entries "    \"${name}\": {\"size\": ${size}, \"sha256\": \"${hash}\"}")
endforeach()
list(JOIN entries ",\n" body)
file(WRITE ${SITE}/files.json.new "{\n  \"files\": {\n${body}\n  }\n}\n")
file(RENAME ${SITE}/files.json.new ${SITE}/files.json)
