# Checks that scripts/fuzz takes each fuzz target by its name, and refuses a name that is none.
# ORRELIN_FUZZ_DRY_RUN makes the script stop once it has accepted the name, before building.
#   cmake -DSCRIPT=<scripts/fuzz> -DTARGETS=<target;...> -P NameCheck.cmake
set(ENV{ORRELIN_FUZZ_DRY_RUN} 1)
set(refused)
foreach(target IN LISTS TARGETS)
  execute_process(COMMAND ${SCRIPT} ${target} 10 OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT out MATCHES "would run ${target} for 10 seconds")
    list(APPEND refused "${target} (${result}: ${err})")
  endif()
endforeach()
if(refused)
  message(FATAL_ERROR "scripts/fuzz refuses the targets: ${refused}")
endif()
execute_process(COMMAND ${SCRIPT} fuzz_no_such_target OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE result)
if(NOT result EQUAL 2 OR NOT err MATCHES "no target fuzz_no_such_target")
  message(FATAL_ERROR "scripts/fuzz takes a name that is no target (${result}: ${err})")
endif()
