# nlohmann/json is header-only and the same for every target. Its folder is linked into the build
# tree, so that a cross build can include it without putting the build machine's /usr/include,
# and with it the host's C library headers, on the target's include path.
set(QUELLMARK_NLOHMANN_JSON_INCLUDE /usr/include/nlohmann CACHE PATH "nlohmann/json's headers")
if(NOT EXISTS ${QUELLMARK_NLOHMANN_JSON_INCLUDE}/json.hpp)
  message(FATAL_ERROR "nlohmann/json is not in ${QUELLMARK_NLOHMANN_JSON_INCLUDE}: install nlohmann-json3-dev")
endif()
set(header_root ${CMAKE_BINARY_DIR}/build-machine-headers)
file(MAKE_DIRECTORY ${header_root})
file(CREATE_LINK ${QUELLMARK_NLOHMANN_JSON_INCLUDE} ${header_root}/nlohmann SYMBOLIC)
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${header_root})
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)
set(nlohmann_json_FOUND TRUE)
