# Runs one benchmark program as the tests do and fails unless it ran its
# benchmarks repeated, as every program here does through bench::Initialize:
# a program that sets up Google Benchmark by itself runs each once and
# prints no medians.
execute_process(COMMAND ${PROGRAM} --benchmark_min_time=0 RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with ${result}")
endif()
if(NOT out MATCHES "_median")
  message(FATAL_ERROR "${PROGRAM} printed no medians: its benchmarks ran without repetitions")
endif()
