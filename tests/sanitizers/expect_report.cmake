# cmake -DPROGRAM=... -DFAULT=... -DREPORT=<regex> -P expect_report.cmake
# Passes only when the program, run with the planted FAULT, ends with a
# failure and its standard error holds a report matching REPORT: a fault
# the sanitizer lets pass, or a failure of another kind, fails.
execute_process(COMMAND "${PROGRAM}" "${FAULT}" RESULT_VARIABLE status ERROR_VARIABLE errors OUTPUT_QUIET)
if(status EQUAL 0)
  message(FATAL_ERROR "the planted ${FAULT} did not fail the run; stderr:\n${errors}")
endif()
if(NOT errors MATCHES "${REPORT}")
  message(FATAL_ERROR "the planted ${FAULT} failed (${status}) without a report matching '${REPORT}':\n${errors}")
endif()
message(STATUS "the planted ${FAULT} was reported and failed the run (${status})")
