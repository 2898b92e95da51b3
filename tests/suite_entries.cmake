# Read by ctest before it runs: one entry per test suite of a test program, so
# that a suite's cases share one process and what it makes once (a shipped map's
# world, a loaded data folder). Each entry writes its cases' results to
# BKN_RESULTS, which scripts/test.sh counts.
# Set by the includer: BKN_PROGRAM, BKN_ENTRIES (the file written), BKN_RESULTS.
if(NOT EXISTS "${BKN_PROGRAM}")
  add_test(missing-${BKN_PROGRAM} "${BKN_PROGRAM}")
  return()
endif()
if(NOT EXISTS "${BKN_ENTRIES}" OR "${BKN_PROGRAM}" IS_NEWER_THAN "${BKN_ENTRIES}" OR
   "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${BKN_ENTRIES}")
  execute_process(COMMAND "${BKN_PROGRAM}" --gtest_list_tests
    OUTPUT_VARIABLE listing RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    # The program cannot list its cases: one entry runs it, and fails with its own
    # words. Nothing is kept, so that the next ctest lists again.
    file(REMOVE "${BKN_ENTRIES}")
    add_test("${BKN_PROGRAM}" "${BKN_PROGRAM}")
    return()
  else()
    string(REPLACE ";" "\\;" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    # Entries are named by the program's folder and the suite: suites of two programs may share a name.
    get_filename_component(folder "${BKN_PROGRAM}" NAME)
    string(REGEX REPLACE "^bkn_(.*)_tests$" "\\1" folder "${folder}")
    set(script "")
    foreach(line IN LISTS lines)
      # A suite's line is its name and a dot, unindented; its cases follow indented.
      if(line MATCHES "^([^ #]+)\\.( *#.*)?$")
        set(suite "${CMAKE_MATCH_1}")
        set(entry "${folder}.${suite}")
        string(MAKE_C_IDENTIFIER "${entry}" file)
        string(APPEND script
          "add_test([==[${entry}]==] [==[${BKN_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==]"
          " [==[--gtest_output=xml:${BKN_RESULTS}/${file}.xml]==])\n"
          "set_tests_properties([==[${entry}]==] PROPERTIES ENVIRONMENT BKN_USERDIR=none)\n")
        # Suites that host through the game open its fixed port: one at a time.
        if(suite MATCHES "^OnGamePort")
          string(APPEND script "set_tests_properties([==[${entry}]==] PROPERTIES RESOURCE_LOCK game_port_47910)\n")
        endif()
      endif()
    endforeach()
    file(WRITE "${BKN_ENTRIES}" "${script}")
  endif()
endif()
include("${BKN_ENTRIES}")
