# tavelin_add_library(NAME [DEPENDS lib...]): a static library built from every source
# file in the calling folder (not its subfolders).
function(tavelin_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# tavelin_add_test(NAME SOURCES file... LIBS lib... [GUI] [E2E] [SERIAL] [TIMEOUT s] [LOCKS name...] [LABELS label...]
#                  [LAUNCHER command])
# A QtTest class run by CTest as the test NAME. The tests of one folder are linked into one
# program, tests_<folder>, which runs the test named by its first argument (see
# tests/support/TestMain.h); NAME is also a target that add_dependencies() can give what the
# test needs besides its program (the app, a player). Tests run headless (offscreen) unless GUI
# is given, in which case they use the X display of the test environment. A test is labelled
# "e2e" when it drives real programs (the app, players, panels: E2E, GUI or LOCKS say so), else
# "unit", so `ctest -L unit` is the quick loop. SERIAL tests run alone (they move the shared
# pointer or take over the screen). Tests that name the same LOCKS never run at the same time
# (e.g. "mpris": they start media players on the shared session bus; "app": they start the real
# app, of which one instance runs per session bus — a second launch hands over to the first and
# ends — and which grabs its keyboard shortcut on the shared screen). A LAUNCHER runs the test
# inside a session of its own (a Wayland compositor).
function(tavelin_add_test name)
  cmake_parse_arguments(ARG "GUI;E2E;SERIAL" "TIMEOUT;LAUNCHER" "SOURCES;LIBS;LABELS;LOCKS" ${ARGN})
  foreach(source ${ARG_SOURCES})
    file(STRINGS ${source} own_main REGEX "^QTEST_[A-Z_]*MAIN")
    if(own_main)
      message(FATAL_ERROR "${source}: end a test with TAVELIN_TEST_MAIN (tests/support/TestMain.h), not QTEST_MAIN")
    endif()
  endforeach()
  set_source_files_properties(${ARG_SOURCES} PROPERTIES COMPILE_DEFINITIONS "TAVELIN_TEST_NAME=\"${name}\"")
  set_property(DIRECTORY APPEND PROPERTY TAVELIN_TEST_SOURCES ${ARG_SOURCES})
  set_property(DIRECTORY APPEND PROPERTY TAVELIN_TEST_LIBS ${ARG_LIBS})
  set_property(DIRECTORY APPEND PROPERTY TAVELIN_TEST_NAMES ${name})
  add_custom_target(${name})

  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(program tests_${folder})
  get_property(program_planned DIRECTORY PROPERTY TAVELIN_TEST_PROGRAM)
  if(NOT program_planned)
    set_property(DIRECTORY PROPERTY TAVELIN_TEST_PROGRAM ${program})
    cmake_language(DEFER CALL tavelin_add_test_program)
  endif()

  if(ARG_LAUNCHER)
    # Only a command's first word is taken for a target's name.
    add_test(NAME ${name} COMMAND ${ARG_LAUNCHER} $<TARGET_FILE:${program}> ${name})
  else()
    add_test(NAME ${name} COMMAND ${program} ${name})
  endif()
  if(ARG_GUI)
    set(platform xcb)
  else()
    set(platform offscreen)
  endif()
  if(ARG_E2E OR ARG_GUI OR ARG_LOCKS)
    list(APPEND ARG_LABELS e2e)
  else()
    list(APPEND ARG_LABELS unit)
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=${platform};TAVELIN_BUILD_DIR=${PROJECT_BINARY_DIR};TAVELIN_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    LABELS "${ARG_LABELS}")
  if(ARG_LOCKS)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${ARG_LOCKS}")
  endif()
  if(ARG_SERIAL)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
  if(ARG_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  endif()
endfunction()

# The program of a folder's tests, made once the folder has named them all.
function(tavelin_add_test_program)
  get_property(program DIRECTORY PROPERTY TAVELIN_TEST_PROGRAM)
  get_property(sources DIRECTORY PROPERTY TAVELIN_TEST_SOURCES)
  get_property(libs DIRECTORY PROPERTY TAVELIN_TEST_LIBS)
  get_property(names DIRECTORY PROPERTY TAVELIN_TEST_NAMES)
  list(REMOVE_DUPLICATES libs)
  add_executable(${program} ${sources} ${TAVELIN_TEST_MAIN})
  set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  target_link_libraries(${program} PRIVATE tavelin_test_support Qt6::Test ${libs})
  add_dependencies(${program} ${names})
endfunction()
