# Cross-builds the Windows programs with Debian's mingw-w64 (g++-mingw-w64-x86-64).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(BZ_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BZ_MINGW_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${BZ_MINGW_PREFIX}-g++)
set(CMAKE_RC_COMPILER ${BZ_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${BZ_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The C++ runtime is linked in, so the programs need only system DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# The POSIX reentrant time calls (localtime_r, gmtime_r), which mingw-w64 provides inline.
# The C99 printf family of mingw-w64 (%zu, %lld) instead of the old system one. The
# compiler still reads format(printf) attributes with the system's rules, so those checks
# are left to the native build; and GCC 12 reports std::string concatenation falsely
# under -Wrestrict here.
set(CMAKE_CXX_FLAGS_INIT "-D_POSIX_THREAD_SAFE_FUNCTIONS=200112L -D__USE_MINGW_ANSI_STDIO=1 -Wno-format -Wno-restrict")
