# Warnings and sanitizers for every target of the project.
add_compile_options(-Wall -Wextra -Wpedantic)
if(TARNWICK_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# A library made of every source file of one folder (and its linux/ part), so a new file
# needs no edit here.
function(tarnwick_library name dir)
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/linux/*.cpp)
    if(NOT sources)
        set(sources ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
        file(WRITE ${sources} "")
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()

# One test executable per *Test.cpp file of a folder, linked with the given libraries. With
# tarnwick_test_launcher set, each runs through that program (given the test's command line).
function(tarnwick_tests dir)
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*Test.cpp)
    foreach(test ${tests})
        get_filename_component(name ${test} NAME_WE)
        add_executable(${name} ${test})
        target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main Threads::Threads)
        if(tarnwick_test_launcher)
            set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${tarnwick_test_launcher})
        endif()
        target_compile_definitions(${name} PRIVATE
            TARNWICK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
            TARNWICK_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
            TARNWICK_BINARY_DIR="${CMAKE_BINARY_DIR}")
        # A *SerialTest.cpp file holds tests that must not share the machine with others
        # (they compare machine-wide readings); ctest runs them alone even under -j.
        set(serial FALSE)
        if(name MATCHES "SerialTest$")
            set(serial TRUE)
        endif()
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 300 RUN_SERIAL ${serial})
    endforeach()
endfunction()
