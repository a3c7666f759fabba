include(GoogleTest)

# One library per source folder: every .cpp in the folder belongs to it, so adding a
# source file needs no edit here. The link list fixes who may call whom.
# A folder may split off a part with fewer dependencies: ONLY prefix takes just the files whose
# names start with prefix, EXCEPT prefix leaves them out.
function(tintrel_library name)
    cmake_parse_arguments(L "" "ONLY;EXCEPT" "" ${ARGN})
    tintrel_sources(sources "*.cpp" "${L_ONLY}" "${L_EXCEPT}")
    tintrel_sources(headers "*.h" "${L_ONLY}" "${L_EXCEPT}")
    if(sources)
        add_library(${name} STATIC ${sources} ${headers})
        set(scope PUBLIC)
    else()
        add_library(${name} INTERFACE)   # a folder not yet holding sources
        set(scope INTERFACE)
    endif()
    target_include_directories(${name} ${scope} ${PROJECT_SOURCE_DIR})
    if(L_UNPARSED_ARGUMENTS)
        target_link_libraries(${name} ${scope} ${L_UNPARSED_ARGUMENTS})
    endif()
endfunction()

# The script <dir>/<name>.sh that starts the program <dir>/bin/<name>: the tool root's launcher. The bare
# <name> beside bin is the tool's own folder inside Kestrane, so the launcher needs a name of its own.
function(tintrel_root_launcher name dir)
    set(TOOL_NAME ${name})
    configure_file(${PROJECT_SOURCE_DIR}/runtime/RootLauncher.sh.in ${dir}/${name}.sh @ONLY
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endfunction()

# Builds a tool program into the standalone layout: <build>/<name>/bin/<name> with <build>/<name>/<name>.sh.
function(tintrel_program_layout target)
    get_target_property(name ${target} OUTPUT_NAME)
    if(NOT name)
        set(name ${target})
    endif()
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${name}/bin)
    tintrel_root_launcher(${name} ${PROJECT_BINARY_DIR}/${name})
endfunction()

# The files of the current source folder matching pattern, narrowed by ONLY/EXCEPT prefixes.
function(tintrel_sources out pattern only except)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
    if(only)
        list(FILTER found INCLUDE REGEX "/${only}[^/]*$")
    endif()
    if(except)
        list(FILTER found EXCLUDE REGEX "/${except}[^/]*$")
    endif()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# One test program per tests/<folder>/*_test.cpp, each test case run as its own CTest test.
# Programs that link Qt get a main that sets up a QApplication and a private home.
# ONLY and EXCEPT pick test files and support helpers by name prefix, as for tintrel_library; HELPERS adds test
# helpers of another folder.
function(tintrel_tests folder)
    cmake_parse_arguments(T "QT" "ONLY;EXCEPT" "LIBS;HELPERS" ${ARGN})
    tintrel_sources(sources "${folder}/*_test.cpp" "${T_ONLY}" "${T_EXCEPT}")
    tintrel_sources(helpers "${folder}/support/*.cpp" "${T_ONLY}" "${T_EXCEPT}")
    # The helpers are compiled once for all the folder's programs.
    set(helper_objects)
    if(helpers OR T_HELPERS)
        string(JOIN _ helper_objects ${folder} ${T_ONLY} test_helpers)
        add_library(${helper_objects} OBJECT ${helpers} ${T_HELPERS})
        tintrel_test_settings(${helper_objects} "${T_QT}" "${T_LIBS}")
    endif()
    foreach(src ${sources})
        get_filename_component(base ${src} NAME_WE)
        set(exe ${folder}_${base})
        add_executable(${exe} ${src})
        tintrel_test_settings(${exe} "${T_QT}" "${T_LIBS}")
        target_link_libraries(${exe} PRIVATE ${helper_objects})
        if(NOT T_QT)
            target_link_libraries(${exe} PRIVATE GTest::gtest_main)
        endif()
        # A program whose tests share something machine-wide (${exe}_LOCK names it) runs them one at a time
        # with every other program holding the same lock.
        set(lock)
        if(DEFINED ${exe}_LOCK)
            set(lock RESOURCE_LOCK ${${exe}_LOCK})
        endif()
        gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
            PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS ${folder} ${lock})
    endforeach()
endfunction()

# Include paths, libraries and definitions of a test program or of its helpers.
function(tintrel_test_settings target qt libs)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE ${libs} GTest::gtest GTest::gmock)
    if(qt)
        target_link_libraries(${target} PRIVATE test_support Qt6::Test)
    endif()
    target_compile_definitions(${target} PRIVATE
        TINTREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TINTREL_BINARY_DIR="${PROJECT_BINARY_DIR}")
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
# in tests/fakehost, which the tests import), shown as skipped when the method skips. ENV adds entries to the
# tests' environment.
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
                COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/support/run_python_test.py
                    ${module}.${case}.${CMAKE_MATCH_1}
                WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
            set_tests_properties(${name} PROPERTIES LABELS ${dir} TIMEOUT 120 SKIP_RETURN_CODE 77
                ENVIRONMENT "PYTHONPATH=${CMAKE_CURRENT_SOURCE_DIR};PYTHONDONTWRITEBYTECODE=1;${T_ENV}")
        endif()
    endforeach()
endfunction()
