# SPDX-License-Identifier: GPL-3.0-or-later
# A Windows program's icon and version information (packaging/windows/version.rc.in).
if(WIN32)
    enable_language(RC)
endif()

function(norvo_windows_resource target description)
    if(NOT WIN32)
        return()
    endif()
    set(NORVO_TARGET ${target})
    set(NORVO_DESCRIPTION "${description}")
    set(NORVO_ICON ${PROJECT_SOURCE_DIR}/packaging/icons/norvo-config.ico)
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/version.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
endfunction()
