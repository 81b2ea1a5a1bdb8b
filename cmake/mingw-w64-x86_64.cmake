# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-compiling for Windows x86-64 on Debian with its mingw-w64 (g++-mingw-w64-x86-64-posix:
# POSIX threads, which Qt's Windows build needs for std::thread and std::mutex).
#
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DCMAKE_PREFIX_PATH=<Qt for Windows> -DQT_HOST_PATH=/usr
#
# The Qt for Windows is found through CMAKE_PREFIX_PATH, which is searched as a root beside the
# compiler's own: without it on CMAKE_FIND_ROOT_PATH CMake would not look for packages there.
# moc, uic and rcc are the build machine's own (Debian's qt6-base-dev-tools, QT_HOST_PATH).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(NORVO_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${NORVO_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NORVO_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${NORVO_MINGW_PREFIX}-windres)
set(CMAKE_AR /usr/bin/${NORVO_MINGW_PREFIX}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB /usr/bin/${NORVO_MINGW_PREFIX}-ranlib CACHE FILEPATH "")
set(CMAKE_OBJDUMP /usr/bin/${NORVO_MINGW_PREFIX}-objdump CACHE FILEPATH "")

# The try_compile projects CMake makes while it looks at the compiler see these too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CMAKE_PREFIX_PATH)
set(CMAKE_FIND_ROOT_PATH /usr/${NORVO_MINGW_PREFIX} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# What the cross-built programs run under here: the tests through CTest, under Wine.
find_program(NORVO_WINE wine)
if(NORVO_WINE AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/windows/wine-run.sh)
endif()
