# vel_layer(<target> DEPS <targets...> [LIBS <libs...>])
# One static library per folder; every .cpp in the folder (not below it) belongs to it.
# Adding a file needs no edit here, and a folder without sources yet becomes an
# interface target so that higher layers can already name it.
function(vel_layer target)
  cmake_parse_arguments(L "" "" "DEPS;LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${target} PUBLIC ${L_DEPS} ${L_LIBS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${target} INTERFACE ${L_DEPS} ${L_LIBS})
  endif()
endfunction()

# vel_tests(<layer-folder-name> <library> [OFFICE] [DEPENDS <targets...>]): one test executable
# per library, built from every .cpp in tests/<folder>, named test_<folder> ("/" becomes "_").
# OFFICE: the tests drive the real word processor; they carry the label "office" (a second label
# in the list would not survive test discovery) and run one at a time, each within 15 minutes.
# DEPENDS: programs the tests start, built first.
function(vel_tests folder lib)
  cmake_parse_arguments(T "OFFICE" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" name "test_${folder}")
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${lib} ${T_UNPARSED_ARGUMENTS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    VELTRANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VELTRANE_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    VELTRANE_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  if(T_OFFICE)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS office RUN_SERIAL TRUE TIMEOUT 900)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${name})
  endif()
endfunction()
