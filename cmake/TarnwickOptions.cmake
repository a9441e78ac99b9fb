# Warnings and sanitizers for every target of the project.
add_compile_options(-Wall -Wextra -Wpedantic)
# GCC 12 warns of overlapping copies inside libstdc++ wherever "literal" + std::string is
# inlined at -O2 (its bug 105329); the warning says nothing of our code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict>)
endif()
if(TARNWICK_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# A library made of every source file under one folder, its subfolders included, so a new file
# or folder needs no edit here. EXCLUDE names subfolders that are libraries of their own.
function(tarnwick_library name dir)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "EXCLUDE")
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    foreach(sub ${arg_EXCLUDE})
        foreach(source ${sources})
            string(FIND "${source}" "${dir}/${sub}/" at)
            if(at EQUAL 0)
                list(REMOVE_ITEM sources ${source})
            endif()
        endforeach()
    endforeach()
    if(NOT sources)
        set(sources ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
        file(WRITE ${sources} "")
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()

# One program of tests from `sources`, linked with the libraries after them; ctest lists each
# of its cases as a test of its own. With tarnwick_test_launcher set, the program runs through
# that program (given the test's command line).
function(tarnwick_test_program name serial)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "SOURCES;LIBRARIES")
    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} GTest::gtest GTest::gtest_main
                          Threads::Threads)
    if(tarnwick_test_launcher)
        set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${tarnwick_test_launcher})
    endif()
    target_compile_definitions(${name} PRIVATE
        TARNWICK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        TARNWICK_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
        TARNWICK_BINARY_DIR="${CMAKE_BINARY_DIR}")
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 300 RUN_SERIAL ${serial})
endfunction()

# The tests of one folder of tests/, its subfolders included, as one program linked with the
# given libraries: a few programs link fast and keep the build small. A *SerialTest.cpp file
# holds tests that must not share the machine with others (they compare machine-wide readings
# or take a display's keys): such files make a second program, whose tests ctest runs alone
# even under -j. Any other .cpp of the folder is a helper both programs take.
function(tarnwick_tests dir)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    set(parallel)
    set(serial)
    set(helpers)
    foreach(file ${files})
        if(file MATCHES "SerialTest\\.cpp$")
            list(APPEND serial ${file})
        elseif(file MATCHES "Test\\.cpp$")
            list(APPEND parallel ${file})
        else()
            list(APPEND helpers ${file})
        endif()
    endforeach()
    string(REPLACE "/" "_" program ${dir})
    if(parallel)
        tarnwick_test_program(${program}_tests FALSE SOURCES ${parallel} ${helpers}
                              LIBRARIES ${ARGN})
    endif()
    if(serial)
        tarnwick_test_program(${program}_serial_tests TRUE SOURCES ${serial} ${helpers}
                              LIBRARIES ${ARGN})
    endif()
endfunction()

# The targets defined in `dir` and the folders below it, into `out`.
function(tarnwick_targets_below dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub ${subdirs})
        tarnwick_targets_below(${sub} below)
        list(APPEND targets ${below})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Fails the configuration, and so the build that re-runs it, when a source file of `folders`
# belongs to no target (a new file or folder that nothing compiles does not go unnoticed), or
# to two libraries (a folder that is a library of its own inside another's).
function(tarnwick_check_sources)
    set(globs)
    foreach(folder ${ARGN})
        list(APPEND globs ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    endforeach()
    file(GLOB_RECURSE present CONFIGURE_DEPENDS ${globs})
    tarnwick_targets_below(${CMAKE_SOURCE_DIR} targets)
    set(built)
    set(twice)
    foreach(target ${targets})
        get_target_property(sources ${target} SOURCES)
        get_target_property(base ${target} SOURCE_DIR)
        get_target_property(type ${target} TYPE)
        foreach(source ${sources})
            if(NOT source MATCHES "^\\$<")
                get_filename_component(source ${source} ABSOLUTE BASE_DIR ${base})
                list(APPEND built ${source})
                if(type MATCHES "_LIBRARY$")
                    string(MAKE_C_IDENTIFIER "${source}" key)
                    if(DEFINED owner_${key})
                        list(APPEND twice "${source} (${owner_${key}}, ${target})")
                    endif()
                    set(owner_${key} ${target})
                endif()
            endif()
        endforeach()
    endforeach()
    if(twice)
        list(TRANSFORM twice REPLACE "^${CMAKE_SOURCE_DIR}/" "")
        list(JOIN twice "\n  " listed)
        message(FATAL_ERROR "These files are built into two libraries; EXCLUDE their folder "
                            "from the outer one:\n  ${listed}")
    endif()
    set(unbuilt ${present})
    if(built)
        list(REMOVE_ITEM unbuilt ${built})
    endif()
    if(unbuilt)
        list(TRANSFORM unbuilt REPLACE "^${CMAKE_SOURCE_DIR}/" "")
        list(JOIN unbuilt "\n  " listed)
        message(FATAL_ERROR "No target builds these files; give their folder to a library "
                            "(tarnwick_library) or a test program (tarnwick_tests):\n  ${listed}")
    endif()
endfunction()
