# Checks that scripts/fuzz, run without arguments, lists the fuzz targets the build defines and
# nothing else.
#   cmake -DSCRIPT=<scripts/fuzz> -DTARGETS=<target;...> -P ListCheck.cmake
execute_process(COMMAND ${SCRIPT} OUTPUT_VARIABLE listed RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${SCRIPT} ended with ${result}")
endif()
string(STRIP "${listed}" listed)
string(REPLACE "\n" ";" listed "${listed}")
list(SORT listed)
set(expected ${TARGETS})
list(SORT expected)
if(NOT listed STREQUAL expected)
  set(extra ${listed})
  list(REMOVE_ITEM extra ${expected})
  set(missing ${expected})
  list(REMOVE_ITEM missing ${listed})
  message(FATAL_ERROR "scripts/fuzz lists what is no target: [${extra}]; misses the targets: [${missing}]")
endif()
