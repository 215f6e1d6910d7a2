# Shared build helpers.

# kestrova_layer(<name> SOURCES ... LIBS ...): a shared library of the platform layers, with its
# public headers under include/.
function(kestrova_layer name)
  cmake_parse_arguments(L "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_libraries(${name} PUBLIC ${L_LIBS})
endfunction()

# kestrova_gtest(<name> [CORE] SOURCES ... LIBS ... [LABELS ...]): a GoogleTest executable run by ctest with the
# offscreen platform. Each test case becomes its own ctest test. CORE: tests of code that needs QtCore only,
# whose executable links no widgets (a QCoreApplication, no scripted message boxes).
set(KESTROVA_TEST_BIN_DIR ${CMAKE_BINARY_DIR}/tests-bin)
# Made once the program folder is complete (its modes set); it keeps its first time, so that a test program linked
# after it is not linked again at every build.
set(KESTROVA_PROGRAM_FOLDER_STAMP ${CMAKE_BINARY_DIR}/program-folder.stamp)

# kestrova_needs_to_run(<test program> <target>...): the programs and libraries a test program starts or loads when it
# runs are built before it is linked; its sources compile meanwhile, rather than after them (a target dependency
# would hold its compiling back until they, and all they link, were built).
function(kestrova_needs_to_run name)
  foreach(needed ${ARGN})
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:${needed}>)
  endforeach()
endfunction()
function(kestrova_gtest name)
  cmake_parse_arguments(T "CORE" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_CORE)
    target_link_libraries(${name} PRIVATE ktestsupportcore ${T_LIBS})
  else()
    target_link_libraries(${name} PRIVATE ktestsupport ${T_LIBS})
  endif()
  # The test sources of one program are compiled together (a unity build): each parses the same Qt and
  # GoogleTest headers, which takes most of its compile time. Names local to a test source must differ from
  # those of the other sources of its program.
  set_target_properties(${name} PROPERTIES
    UNITY_BUILD ON
    RUNTIME_OUTPUT_DIRECTORY ${KESTROVA_TEST_BIN_DIR}
    BUILD_RPATH "${KESTROVA_PROGRAM_DIR}")
  # In one unit GCC warns of a fixture local to its test source as if that source were a header.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  # The program folder the tests copy is complete before the test program is linked; its sources compile while the
  # program folder is built.
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${KESTROVA_PROGRAM_FOLDER_STAMP})
  # The test main sets the offscreen platform and the built program and source folders itself. The limit only
  # ends a test that hangs: with every core busy (and in the sanitized build) a test takes several times as long.
  set(props TIMEOUT 300)
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES ${props})
endfunction()

# kestrova_bench(<name> SOURCES ... LIBS ...): a benchmark executable run by bench/run.sh.
function(kestrova_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench-bin
    BUILD_RPATH "${KESTROVA_PROGRAM_DIR}")
endfunction()

# kestrova_program_folder_searches_own_folder(): every program and library built into the program folder looks for
# the libraries it needs in its own folder alone ($ORIGIN), never in the build tree, which a copied program folder
# would otherwise reach (a folder that may be gone, or another user's). CMake's build search path would add the
# folders of the libraries a target links; the install search path ($ORIGIN) is used from the build on instead.
# Programs built elsewhere (tests, tools) keep the search path they set. Called once every target is defined.
function(kestrova_program_folder_searches_own_folder)
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "EXECUTABLE")
        get_target_property(output ${target} RUNTIME_OUTPUT_DIRECTORY)
      elseif(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
        get_target_property(output ${target} LIBRARY_OUTPUT_DIRECTORY)
      else()
        continue()
      endif()
      if(output STREQUAL KESTROVA_PROGRAM_DIR)
        set_target_properties(${target} PROPERTIES BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "\$ORIGIN")
      endif()
    endforeach()
  endwhile()
endfunction()
