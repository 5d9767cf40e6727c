# Joins the folders' schema files into one upgrade script, in the order given
# (folders in dependency order); the runner orders blocks by their dates.
# The runner reads the script as GBK bytes (the system's ANSI code page), so
# the UTF-8 sources are converted here.
find_program(ICONV iconv)
string(REPLACE "|" ";" FILES "${FILES}")
file(WRITE ${OUT}.tmp "")
foreach(f IN LISTS FILES)
  if(ICONV)
    execute_process(COMMAND ${ICONV} -f UTF-8 -t GBK ${f}
      OUTPUT_VARIABLE content RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${f}: not convertible to GBK: ${err}")
    endif()
  else()
    message(FATAL_ERROR "iconv is needed to join the upgrade script")
  endif()
  file(APPEND ${OUT}.tmp "${content}\n")
endforeach()
file(RENAME ${OUT}.tmp ${OUT})
