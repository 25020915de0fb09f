# Installs the build into a fresh prefix and checks what a desktop needs there: the program, its
# icon, a menu entry that opens projects, and the project MIME type.
#   cmake -DBUILD_DIR=<build> -DPREFIX=<empty folder to install into> -P install_check.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

function(expect_file path)
    if(NOT EXISTS "${PREFIX}/${path}")
        message(FATAL_ERROR "not installed: ${path}")
    endif()
endfunction()

# Lines hold semicolons, so the file is searched as one text.
function(expect_line path line)
    file(READ "${PREFIX}/${path}" text)
    string(FIND "\n${text}" "\n${line}\n" at)
    if(at LESS 0)
        message(FATAL_ERROR "${path} lacks the line \"${line}\"")
    endif()
endfunction()

expect_file(bin/tolvane-corlune)
execute_process(COMMAND "${PREFIX}/bin/tolvane-corlune" --version
                RESULT_VARIABLE result OUTPUT_VARIABLE version)
if(NOT result EQUAL 0 OR NOT version MATCHES "^Tolvane Corlune Pro")
    message(FATAL_ERROR "the installed program does not run: ${result} ${version}")
endif()

expect_file(share/icons/hicolor/scalable/apps/tolvane-corlune.svg)

set(entry share/applications/tolvane-corlune.desktop)
expect_file(${entry})
foreach(line
        "[Desktop Entry]"
        "Type=Application"
        "Name=Tolvane Corlune Pro"
        "Exec=tolvane-corlune %f"
        "Icon=tolvane-corlune"
        "MimeType=application/x-tolvane-corlune-project;audio/midi;"
        "Categories=AudioVideo;Audio;Midi;Sequencer;")
    expect_line(${entry} "${line}")
endforeach()
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
    execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${PREFIX}/${entry}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0 OR NOT output STREQUAL "")
        message(FATAL_ERROR "desktop-file-validate: ${output}")
    endif()
endif()

set(mime share/mime/packages/tolvane-corlune.xml)
expect_file(${mime})
file(READ "${PREFIX}/${mime}" definition)
foreach(fragment
        "<mime-type type=\"application/x-tolvane-corlune-project\">"
        "<glob pattern=\"*.mia\"/>")
    string(FIND "${definition}" "${fragment}" at)
    if(at LESS 0)
        message(FATAL_ERROR "${mime} lacks ${fragment}")
    endif()
endforeach()
# Where the MIME database tool is present, the install registered the type under the prefix.
find_program(UPDATE_MIME update-mime-database)
if(UPDATE_MIME)
    file(STRINGS "${PREFIX}/share/mime/globs2" globs REGEX "tolvane")
    if(NOT globs MATCHES "application/x-tolvane-corlune-project:\\*\\.mia")
        message(FATAL_ERROR "the MIME database under the prefix does not know *.mia: ${globs}")
    endif()
endif()

file(REMOVE_RECURSE "${PREFIX}")
