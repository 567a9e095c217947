# tavelin_add_library(NAME [DEPENDS lib...]): a static library built from every source
# file in the calling folder (not its subfolders).
function(tavelin_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  else()
    # A subsystem whose code has not been written yet still takes part in the graph.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
  endif()
endfunction()

# tavelin_add_test(NAME SOURCES file... LIBS lib... [GUI] [SERIAL] [TIMEOUT s] [LOCKS name...] [LABELS label...]
#                  [LAUNCHER command])
# A QtTest program run by CTest. Tests run headless (offscreen) unless GUI is given,
# in which case they use the X display of the test environment. SERIAL tests run alone
# (they move the shared pointer or take over the screen). Tests that name the same LOCKS never
# run at the same time (e.g. "mpris": they start media players on the shared session bus; "app":
# they start the real app, of which one instance runs per session bus — a second launch hands
# over to the first and ends — and which grabs its keyboard shortcut on the shared screen).
# A LAUNCHER runs the program inside a session of its own (a Wayland compositor).
function(tavelin_add_test name)
  cmake_parse_arguments(ARG "GUI;SERIAL" "TIMEOUT;LAUNCHER" "SOURCES;LIBS;LABELS;LOCKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE tavelin_test_support Qt6::Test ${ARG_LIBS})
  if(ARG_LAUNCHER)
    add_test(NAME ${name} COMMAND ${ARG_LAUNCHER} $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  if(ARG_GUI)
    set(platform xcb)
  else()
    set(platform offscreen)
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
