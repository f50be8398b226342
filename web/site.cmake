# The web add-in's site, in build/web/site: the files a static HTTPS host
# serves (functions.js with the module in it, functions.json, the runtime
# page, the front page), the manifest template and the script that writes
# the host's address into it; and the release archive of them,
# Quorvel-<version>-web.zip.

# The module: one file of JavaScript with the WebAssembly inside, so that
# every runtime that loads the script has the module without fetching
# another file. Exceptions through JavaScript (-fexceptions) run in every
# engine, Safari on older Macs included.
set(QUORVEL_MODULE_FLAGS
  -fexceptions --no-entry -sMODULARIZE=1 -sEXPORT_NAME=QuorvelModule -sFILESYSTEM=0 -sALLOW_MEMORY_GROWTH=1
  "-sEXPORTED_FUNCTIONS=_qv_alloc,_qv_free,_qv_call,_qv_rows,_qv_kinds,_qv_values,_qv_error_number,_qv_message")
add_executable(quorvel_module exports.cpp)
target_link_libraries(quorvel_module PRIVATE quorvel_web)
target_link_options(quorvel_module PRIVATE ${QUORVEL_MODULE_FLAGS} -sSINGLE_FILE=1)
# The same module as a .wasm of its own, only to be measured (bench/).
add_executable(quorvel_module_wasm exports.cpp)
target_link_libraries(quorvel_module_wasm PRIVATE quorvel_web)
target_link_options(quorvel_module_wasm PRIVATE ${QUORVEL_MODULE_FLAGS})

# The build's tools from npm, pinned by package-lock.json, installed in the
# tree (never in the sources).
find_program(QUORVEL_NODE node REQUIRED)
find_program(QUORVEL_NPM npm REQUIRED)
set(QUORVEL_NPM_DIR ${CMAKE_BINARY_DIR}/npm CACHE INTERNAL "Where the npm tools are installed")
set(QUORVEL_NPM_STAMP ${QUORVEL_NPM_DIR}/node_modules/.package-lock.json)
add_custom_command(OUTPUT ${QUORVEL_NPM_STAMP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUORVEL_NPM_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/package.json ${CMAKE_CURRENT_SOURCE_DIR}/package-lock.json
          ${QUORVEL_NPM_DIR}
  COMMAND ${QUORVEL_NPM} ci --prefix ${QUORVEL_NPM_DIR} --no-audit --no-fund --loglevel=error
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/package.json ${CMAKE_CURRENT_SOURCE_DIR}/package-lock.json
  COMMENT "Installing the web add-in's npm tools (npm ci)"
  VERBATIM)
add_custom_target(web_npm_tools DEPENDS ${QUORVEL_NPM_STAMP})

set(QUORVEL_SITE ${CMAKE_BINARY_DIR}/site CACHE INTERNAL "The site the web add-in serves")
set(site_files index.html page.js page.css functions.html manifest-template.xml set-address.sh icon-32.png
               icon-64.png)
set(site_outputs ${QUORVEL_SITE}/functions.js ${QUORVEL_SITE}/functions.json ${QUORVEL_SITE}/points.csv)
set(site_copies)
foreach(file ${site_files})
  list(APPEND site_outputs ${QUORVEL_SITE}/${file})
  list(APPEND site_copies COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/site/${file} ${QUORVEL_SITE}/${file})
endforeach()
list(TRANSFORM site_files PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/site/ OUTPUT_VARIABLE site_sources)

add_custom_command(OUTPUT ${site_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUORVEL_SITE}
  COMMAND ${CMAKE_COMMAND} -DOUT=${QUORVEL_SITE}/functions.js
          "-DPARTS=$<TARGET_FILE:quorvel_module>;${CMAKE_CURRENT_SOURCE_DIR}/functions.js"
          -P ${CMAKE_CURRENT_SOURCE_DIR}/tools/concatenate.cmake
  COMMAND ${QUORVEL_NODE} ${QUORVEL_NPM_DIR}/node_modules/custom-functions-metadata/cli.js generate
          ${CMAKE_CURRENT_SOURCE_DIR}/functions.js ${CMAKE_BINARY_DIR}/functions.generated.json
  COMMAND ${QUORVEL_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/tools/finish_metadata.js
          ${CMAKE_BINARY_DIR}/functions.generated.json ${QUORVEL_SITE}/functions.json
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/examples/points.csv ${QUORVEL_SITE}/points.csv
  ${site_copies}
  DEPENDS quorvel_module ${CMAKE_CURRENT_SOURCE_DIR}/functions.js ${CMAKE_CURRENT_SOURCE_DIR}/tools/finish_metadata.js
          ${CMAKE_CURRENT_SOURCE_DIR}/tools/concatenate.cmake
          ${site_sources} ${PROJECT_SOURCE_DIR}/examples/points.csv ${QUORVEL_NPM_STAMP}
  COMMENT "Writing the web add-in's site"
  VERBATIM)
add_custom_target(web_site ALL DEPENDS ${site_outputs})

# The release archive: the site's files at its top.
set(QUORVEL_WEB_ARCHIVE ${CMAKE_BINARY_DIR}/Quorvel-${PROJECT_VERSION}-web.zip CACHE INTERNAL "The release archive")
add_custom_command(OUTPUT ${QUORVEL_WEB_ARCHIVE}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${QUORVEL_WEB_ARCHIVE}
  COMMAND ${CMAKE_COMMAND} -E chdir ${QUORVEL_SITE} ${CMAKE_COMMAND} -E tar cf ${QUORVEL_WEB_ARCHIVE} --format=zip --
          functions.js functions.json points.csv ${site_files}
  DEPENDS ${site_outputs}
  COMMENT "Making Quorvel-${PROJECT_VERSION}-web.zip"
  VERBATIM)
add_custom_target(web_archive ALL DEPENDS ${QUORVEL_WEB_ARCHIVE})
