# Checks which suites .ci/run runs and how it ends: scripts/test always, scripts/test-sanitized too
# on 6 cores or more, each said with its reason, and a failure of either fails the run. The run is
# copied into a tree of its own whose two scripts only note that they ran and end as told, and
# whose core count is told by an nproc of its own.
#   cmake -DRUN=<.ci/run> -DWORK=<an empty folder> -P RunCheck.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/tree/.ci" "${WORK}/tree/scripts" "${WORK}/bin")
file(COPY_FILE "${RUN}" "${WORK}/tree/.ci/run")
foreach(script test test-sanitized)
  string(TOUPPER "${script}" variable)
  string(REPLACE "-" "_" variable "${variable}")
  file(WRITE "${WORK}/tree/scripts/${script}"
    "#!/usr/bin/env bash\necho ${script} >>\"${WORK}/ran\"\nexit \"\$CHECK_${variable}\"\n")
endforeach()
file(WRITE "${WORK}/bin/nproc" "#!/usr/bin/env bash\necho \"\$CHECK_CORES\"\n")
file(CHMOD "${WORK}/tree/.ci/run" "${WORK}/tree/scripts/test" "${WORK}/tree/scripts/test-sanitized" "${WORK}/bin/nproc"
  PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# cores, the end of scripts/test and of scripts/test-sanitized; the scripts that run, whether the
# run passes, and what it says of the sanitized suite.
set(cases
  "8|0|0|test,test-sanitized|pass|test-sanitized: every test under the sanitizers \\(8 cores"
  "6|0|0|test,test-sanitized|pass|test-sanitized: every test under the sanitizers \\(6 cores"
  "8|1|0|test,test-sanitized|fail|test failed"
  "8|0|1|test,test-sanitized|fail|test-sanitized failed"
  "5|0|0|test|pass|test-sanitized skipped: 5 cores, fewer than 6"
  "2|1|0|test|fail|test-sanitized skipped: 2 cores")
set(wrong)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 cores)
  list(GET case 1 test_end)
  list(GET case 2 sanitized_end)
  list(GET case 3 expected_ran)
  list(GET case 4 expected_end)
  list(GET case 5 expected_said)
  file(REMOVE "${WORK}/ran")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "PATH=${WORK}/bin:$ENV{PATH}" CHECK_CORES=${cores} CHECK_TEST=${test_end}
      CHECK_TEST_SANITIZED=${sanitized_end} "${WORK}/tree/.ci/run"
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
  set(ran)
  if(EXISTS "${WORK}/ran")
    file(STRINGS "${WORK}/ran" ran)
  endif()
  string(REPLACE ";" "," ran "${ran}")
  if(result EQUAL 0)
    set(end pass)
  else()
    set(end fail)
  endif()
  if(NOT ran STREQUAL expected_ran OR NOT end STREQUAL expected_end OR NOT "${out}${err}" MATCHES "${expected_said}")
    list(APPEND wrong "${cores} cores, ends ${test_end}/${sanitized_end}: ran [${ran}], ${end} (${result}), said:\n${out}${err}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
if(wrong)
  string(JOIN "\n" wrong ${wrong})
  message(FATAL_ERROR ".ci/run is wrong in these cases:\n${wrong}")
endif()
