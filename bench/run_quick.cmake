# One benchmark's small-size run in the suite: it must end with code 0 and
# print at least one figure with its unit. Its times are not judged.
execute_process(COMMAND ${BENCH} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message("${output}")
if(errors)
  message("${errors}")
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${BENCH} ended with ${result}")
endif()
if(NOT output MATCHES "[0-9] ?(ns|us|ms|s|MB|KB|GB|MiB|KiB|bytes|%|x|/s)([^A-Za-z]|$)")
  message(FATAL_ERROR "${BENCH} printed no figure")
endif()
