# The update check: where it asks, and the backend (libcurl and an SDL box; WinHTTP on Windows).
set(BZ_UPDATE_API_HOST "api.github.com" CACHE STRING "Host name of the release service's API")
set(BZ_UPDATE_REPO "brimblezorbo/brimblezorbo" CACHE STRING "Repository path (owner/name) on the release service")
set(BZ_UPDATE_PAGE_PREFIX "" CACHE STRING
  "Address every release page of the project starts with (empty: https://github.com/<repo>/releases/)")
set(BZ_UPDATE_PAGE "${BZ_UPDATE_PAGE_PREFIX}")
if(BZ_UPDATE_PAGE STREQUAL "")
  set(BZ_UPDATE_PAGE "https://github.com/${BZ_UPDATE_REPO}/releases/")
endif()
if(NOT BZ_UPDATE_PAGE MATCHES "^https://[^/]+/")
  message(FATAL_ERROR "BZ_UPDATE_PAGE_PREFIX must be an https address")
endif()
set(BZ_UPDATE_DEFINITIONS
  BZ_UPDATE_API_HOST="${BZ_UPDATE_API_HOST}"
  BZ_UPDATE_REPO="${BZ_UPDATE_REPO}"
  BZ_UPDATE_PAGE_PREFIX="${BZ_UPDATE_PAGE}")
set_property(SOURCE host/update.cpp APPEND PROPERTY COMPILE_DEFINITIONS ${BZ_UPDATE_DEFINITIONS})

if(WIN32)
  add_library(bz_update_win32 STATIC host/backend/win32/update_win32.cpp)
  target_link_libraries(bz_update_win32 PUBLIC bz_runtime winhttp shell32 user32)
  target_link_libraries(bz_host PUBLIC bz_update_win32)
  list(APPEND BZ_BACKEND_LIBS bz_update_win32)
else()
  find_package(CURL REQUIRED)
  find_package(SDL2 REQUIRED)
  add_library(bz_update_curl STATIC host/backend/curl/update_curl.cpp)
  target_link_libraries(bz_update_curl PUBLIC bz_runtime CURL::libcurl SDL2::SDL2)
  target_link_libraries(bz_host PUBLIC bz_update_curl)
  list(APPEND BZ_BACKEND_LIBS bz_update_curl)
endif()
