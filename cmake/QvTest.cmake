include(GoogleTest)

# qv_add_test(<name> SOURCES <files...> LIBS <targets...> [QT] [TIMEOUT <seconds>])
# One GoogleTest executable; each test case becomes a CTest test. QT gives the executable a main
# that creates a QApplication on the offscreen platform, for tests that need an event loop or widgets.
# TIMEOUT (default 120 s) is each test case's, for cases that wait out real time (hums) at length.
function(qv_add_test name)
  cmake_parse_arguments(ARG "QT" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  qv_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} qv_test_support GTest::gtest GTest::gmock)
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE qv_qt_test_main)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      TIMEOUT ${ARG_TIMEOUT})
endfunction()
