include(GoogleTest)

# One library per source folder: every .cpp in the folder belongs to it, so adding a
# source file needs no edit here. The link list fixes who may call whom.
function(tintrel_library name)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(sources)
        add_library(${name} STATIC ${sources} ${headers})
        set(scope PUBLIC)
    else()
        add_library(${name} INTERFACE)   # a folder not yet holding sources
        set(scope INTERFACE)
    endif()
    target_include_directories(${name} ${scope} ${PROJECT_SOURCE_DIR})
    if(ARGN)
        target_link_libraries(${name} ${scope} ${ARGN})
    endif()
endfunction()

# One test program per tests/<folder>/*_test.cpp, each test case run as its own CTest test.
# Programs that link Qt get a main that sets up a QApplication and a private home. HELPERS adds test helpers
# of another folder.
function(tintrel_tests folder)
    cmake_parse_arguments(T "QT" "" "LIBS;HELPERS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_test.cpp)
    file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/support/*.cpp)
    foreach(src ${sources})
        get_filename_component(base ${src} NAME_WE)
        set(exe ${folder}_${base})
        add_executable(${exe} ${src} ${helpers} ${T_HELPERS})
        target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
        target_link_libraries(${exe} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
        if(T_QT)
            target_link_libraries(${exe} PRIVATE test_support Qt6::Test)
        else()
            target_link_libraries(${exe} PRIVATE GTest::gtest_main)
        endif()
        target_compile_definitions(${exe} PRIVATE
            TINTREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TINTREL_BINARY_DIR="${PROJECT_BINARY_DIR}")
        gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
            PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS ${folder})
    endforeach()
endfunction()

# One benchmark program per bench/<folder>/*.cpp.
function(tintrel_benchmarks folder)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    foreach(src ${sources})
        get_filename_component(base ${src} NAME_WE)
        add_executable(bench_${folder}_${base} ${src})
        target_include_directories(bench_${folder}_${base} PRIVATE ${PROJECT_SOURCE_DIR})
        target_link_libraries(bench_${folder}_${base} PRIVATE ${ARGN} benchmark::benchmark_main)
    endforeach()
endfunction()

# One CTest test per test method of a Python unittest file under tests/ (conversations through the fake host
# in tests/fakehost, which the tests import). ENV adds entries to the tests' environment.
function(tintrel_python_tests file)
    cmake_parse_arguments(T "" "" "ENV" ${ARGN})
    set(path ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
    get_filename_component(dir ${file} DIRECTORY)
    get_filename_component(module ${file} NAME_WE)
    file(STRINGS ${path} lines REGEX "^class [A-Za-z0-9_]+|^    def test_[A-Za-z0-9_]+")
    foreach(line ${lines})
        if(line MATCHES "^class ([A-Za-z0-9_]+)")
            set(case ${CMAKE_MATCH_1})
        elseif(line MATCHES "def (test_[A-Za-z0-9_]+)")
            set(name ${dir}.${case}.${CMAKE_MATCH_1})
            add_test(NAME ${name}
                COMMAND ${Python3_EXECUTABLE} -m unittest -v ${module}.${case}.${CMAKE_MATCH_1}
                WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
            set_tests_properties(${name} PROPERTIES LABELS ${dir} TIMEOUT 120
                ENVIRONMENT "PYTHONPATH=${CMAKE_CURRENT_SOURCE_DIR};PYTHONDONTWRITEBYTECODE=1;${T_ENV}")
        endif()
    endforeach()
endfunction()
