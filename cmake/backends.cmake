# Platform backends, compiled into the front end (bz_host) so that every program and test has them:
# headless always; on Windows the Win32 window with Direct3D 11 (the HLSL source held in
# the program, compiled at start-up); elsewhere the SDL2 + OpenGL window when SDL2's
# development files are there (BZ_SDL2=OFF leaves it out). platform() picks one at run time ("--headless").
option(BZ_SDL2 "Build the SDL2 + OpenGL backend when SDL2 is found" ON)

target_sources(bz_host PRIVATE ${CMAKE_SOURCE_DIR}/host/backend/headless/headless_backend.cpp
                              ${CMAKE_SOURCE_DIR}/host/backend/system_signals.cpp)

if(BZ_SDL2 AND NOT WIN32)
  find_package(SDL2 QUIET)
endif()
if(WIN32)
  set(BZ_HLSL ${CMAKE_SOURCE_DIR}/host/shaders/present.hlsl)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${BZ_HLSL})
  file(READ ${BZ_HLSL} BZ_HLSL_SOURCE)
  configure_file(${CMAKE_SOURCE_DIR}/host/shaders/present_hlsl.inc.in
                 ${CMAKE_BINARY_DIR}/generated/present_hlsl.inc @ONLY)
  target_sources(bz_host PRIVATE ${CMAKE_SOURCE_DIR}/host/backend/win32/win32_backend.cpp
                                ${CMAKE_SOURCE_DIR}/host/backend/win32/d3d11_presenter.cpp)
  target_include_directories(bz_host PRIVATE ${CMAKE_BINARY_DIR}/generated)
  # XInput is loaded at run time, never linked.
  target_link_libraries(bz_host PUBLIC user32 gdi32 d3d11 dxgi d3dcompiler_47 winmm comdlg32 shell32)
  # Checks that need Windows (or Wine) to run; built on request.
  add_executable(bz-win32-check EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/host/backend/win32/check/win32_check.cpp
                 $<TARGET_OBJECTS:bzrecomp> $<TARGET_OBJECTS:bz_variant_hd>)
  target_include_directories(bz-win32-check PRIVATE ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(bz-win32-check PRIVATE bzcore bz_update_win32 ws2_32)
  set(BZ_HAVE_SDL2 OFF)
elseif(BZ_SDL2 AND SDL2_FOUND)
  set(BZ_GLSL ${CMAKE_SOURCE_DIR}/host/shaders/present.glsl)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${BZ_GLSL})
  file(READ ${BZ_GLSL} BZ_GLSL_SOURCE)
  configure_file(${CMAKE_SOURCE_DIR}/host/shaders/present_glsl.inc.in
                 ${CMAKE_BINARY_DIR}/generated/present_glsl.inc @ONLY)
  file(GLOB BZ_SDL2_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/backend/sdl2/*.cpp)
  target_sources(bz_host PRIVATE ${BZ_SDL2_SOURCES})
  target_include_directories(bz_host PRIVATE ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(bz_host PUBLIC SDL2::SDL2)
  # Draws present.hlsl (through SPIR-V to GLSL) beside present.glsl; built on request.
  add_executable(bz-hlsl-match EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/host/backend/win32/check/hlsl_match.cpp)
  target_link_libraries(bz-hlsl-match PRIVATE SDL2::SDL2)
  set(BZ_HAVE_SDL2 ON)
else()
  target_sources(bz_host PRIVATE ${CMAKE_SOURCE_DIR}/host/backend/headless/no_window.cpp)
  set(BZ_HAVE_SDL2 OFF)
endif()

# Everything is in bz_host already.
set(BZ_BACKEND_LIBS "")
